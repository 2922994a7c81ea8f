// Cuts a rectangle out of a screenshot and scales it down to a width, for the
// tour's pictures: tour-crop IN OUT X Y W H MAXWIDTH (W or H 0: to the edge).
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: tour-crop IN OUT X Y W H MAXWIDTH\n");
        return 2;
    }
    QImage image(args[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "tour-crop: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    bool ok = true;
    int numbers[5];
    for (int i = 0; i < 5; ++i) {
        bool one = false;
        numbers[i] = args[3 + i].toInt(&one);
        ok = ok && one && numbers[i] >= 0;
    }
    if (!ok) {
        std::fprintf(stderr, "tour-crop: X Y W H MAXWIDTH must be whole numbers of 0 or more\n");
        return 2;
    }
    const int x = numbers[0], y = numbers[1];
    const int w = numbers[2] ? numbers[2] : image.width() - x;
    const int h = numbers[3] ? numbers[3] : image.height() - y;
    const QRect wanted(x, y, w, h);
    if (w <= 0 || h <= 0 || !image.rect().contains(wanted)) {
        std::fprintf(stderr, "tour-crop: %dx%d+%d+%d lies outside the %dx%d picture\n", w, h, x, y, image.width(),
                     image.height());
        return 1;
    }
    QImage cut = image.copy(wanted).convertToFormat(QImage::Format_RGB32);
    if (numbers[4] > 0 && cut.width() > numbers[4])
        cut = cut.scaledToWidth(numbers[4], Qt::SmoothTransformation);
    QSaveFile file(args[2]);
    if (!file.open(QIODevice::WriteOnly) || !cut.save(&file, "PNG", 0) || !file.commit()) {
        std::fprintf(stderr, "tour-crop: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
