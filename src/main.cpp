#include "BuildInfo.h"
#include "ui/shell/AppDelegate.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationVersion(QString::fromUtf8(kv::build::version));
    // Closing the last window quits unless a floating widget is open: the
    // delegate decides.
    QApplication::setQuitOnLastWindowClosed(false);

    kv::AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
