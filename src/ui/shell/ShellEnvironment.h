#pragma once

#include "ui/shell/ScreenshotMode.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace kv {

// The shell's automation variables, read in this one place:
// KESTRELVIEW_SNAPSHOT and its companions, KESTRELVIEW_APPEARANCE,
// KESTRELVIEW_QUICKJUMP, KESTRELVIEW_TOUR and KESTRELVIEW_WIDGET.
struct ShellEnvironment {
    std::optional<SnapshotOptions> snapshot = std::nullopt;
    std::optional<QString> appearance = std::nullopt;
    bool quickJump = false; // present, whatever its value
    QString quickJumpQuery; // its value: the palette's first query
    bool tour = false;      // present, whatever its value
    bool widget = false;    // KESTRELVIEW_WIDGET present: a widget for the selection after launch

    bool screenshotMode() const { return snapshot.has_value(); }
    // Only the exact text "dark" forces the dark appearance.
    bool forcesDark() const { return appearance == QStringLiteral("dark"); }

    static ShellEnvironment from(const QProcessEnvironment &environment);
    static ShellEnvironment fromProcess();
};

} // namespace kv
