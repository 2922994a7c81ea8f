#include "BuildInfo.h"
#include "platform/DataDirectory.h"
#include "platform/Memory.h"
#include "ui/common/AppIcon.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/ShellEnvironment.h"
#include "ui/shell/SingleInstance.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    kv::shareOneHeap();
    kv::keepLargeBlocks();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationVersion(QString::fromUtf8(kv::build::version));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kestrelview.Kestrelview"));
    QApplication::setWindowIcon(kv::appIcon());
    // Closing the last window quits unless a floating widget is open: the
    // delegate decides.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second launch on the same data folder hands over to the first.
    // Screenshot runs are one-off captures and always run on their own.
    std::unique_ptr<kv::SingleInstance> instance;
    if (!kv::ShellEnvironment::fromProcess().screenshotMode()) {
        instance = std::make_unique<kv::SingleInstance>(kv::dataDirectory());
        switch (instance->start()) {
        case kv::SingleInstance::Outcome::primary:
            break;
        case kv::SingleInstance::Outcome::handedOver:
            return 0;
        case kv::SingleInstance::Outcome::unreachable:
            std::fputs("kestrelview: another Kestrelview is using this data folder but does not answer\n", stderr);
            kv::unreachableNotice(kv::dataDirectory())->exec();
            return 1;
        }
    }

    kv::AppDelegate delegate;
    if (instance)
        QObject::connect(instance.get(), &kv::SingleInstance::activationRequested, &delegate,
                         &kv::AppDelegate::bringForward);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
