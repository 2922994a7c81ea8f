#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QUrl>

#include <optional>

namespace kv::Support {

// Where support mail goes; the settings window copies the same address.
inline constexpr QLatin1StringView address{"support@kestrelview.com"};

// What identifies a build: its version, build number and source revision.
struct BuildVersion {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    std::optional<QString> commit;

    // This binary's values; empty ones count as missing.
    static BuildVersion current();
};

// "Version 2.1", "Version 2.1 (57)" or "Version 2.1 (57, 9b0e)"; "dev" stands
// in for a missing version, and a commit shows only beside a build number.
QString versionLine(const BuildVersion &version);
QString versionLine();

// The operating system as it names itself ("Debian GNU/Linux 12 (bookworm)").
QString systemName();

// The support mail: to `address`, subject "Kestrelview", and a body that
// leaves two empty lines for the user above a signature naming the version
// and the system.
QUrl mailUrl(const QString &versionLine, const QString &system);

// Opens a new support mail in the default mail application. Nothing is
// reported when there is none.
void compose();

} // namespace kv::Support
