#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationName(QStringLiteral("Kestrelview"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrelview"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
