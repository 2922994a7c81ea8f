#include "ui/common/BrandMark.h"

#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrelview"));
    QApplication::setApplicationName(QStringLiteral("Kestrelview"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrelview"));
    auto *central = new QWidget(&window);
    auto *layout = new QGridLayout(central);
    auto *mark = new kv::BrandMark(central);
    mark->setFixedSize(184, 152);
    layout->addWidget(mark, 0, 0, Qt::AlignCenter);
    window.setCentralWidget(central);
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
