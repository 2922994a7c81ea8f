/*
 * Turns the process environment into ShellEnvironment's typed fields. Most variables count by
 * their presence, and the snapshot variables go through SnapshotOptions.
 */
#include "ui/shell/ShellEnvironment.h"

namespace kv {

ShellEnvironment ShellEnvironment::from(const QProcessEnvironment &environment)
{
    ShellEnvironment shell;
    shell.snapshot = SnapshotOptions::fromEnvironment(environment);
    // Appearance is set only when the variable exists, so an empty value still counts as given,
    // just without any effect.
    if (environment.contains(QStringLiteral("KESTRELVIEW_APPEARANCE")))
        shell.appearance = environment.value(QStringLiteral("KESTRELVIEW_APPEARANCE"));
    shell.quickJump = environment.contains(QStringLiteral("KESTRELVIEW_QUICKJUMP"));
    // Empty when the variable is absent or set without a value.
    shell.quickJumpQuery = environment.value(QStringLiteral("KESTRELVIEW_QUICKJUMP"));
    shell.tour = environment.contains(QStringLiteral("KESTRELVIEW_TOUR"));
    shell.widget = environment.contains(QStringLiteral("KESTRELVIEW_WIDGET"));
    return shell;
}

// Reads the live process environment; from() can be given any environment instead.
ShellEnvironment ShellEnvironment::fromProcess() { return from(QProcessEnvironment::systemEnvironment()); }

} // namespace kv
