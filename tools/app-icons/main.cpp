// Writes the application's icon as PNG files for the desktop's icon theme:
// <folder>/<size>x<size>/apps/<name>.png for each usual size.
#include "ui/common/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// Exactly two arguments are taken, the folder and the icon name; wrong usage exits with 2 and a
// failed write with 1.
int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built, so it picks the offscreen platform and runs with no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: app-icons <folder> <name>\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        // Folder "out", size 48 and name "kv" give out/48x48/apps/kv.png; the first failing size
        // stops the loop, leaving the smaller sizes already written.
        if (!QDir().mkpath(dir) || !kv::appIconImage(size).save(dir + u'/' + name + QStringLiteral(".png"), "PNG")) {
            std::fprintf(stderr, "app-icons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
