// Cuts a rectangle out of a screenshot and scales it down to a width, for the
// tour's pictures: tour-crop IN OUT SCALE X Y W H MAXWIDTH. The capture was
// taken at SCALE device pixels per point; X Y W H and MAXWIDTH are in points
// (W or H 0: to the edge; MAXWIDTH 0: no limit). Transparency is kept: a
// panel's rounded corners stay clear instead of turning black.
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 9) {
        std::fprintf(stderr, "usage: tour-crop IN OUT SCALE X Y W H MAXWIDTH\n");
        return 2;
    }
    QImage image(args[1]);
    if (image.isNull()) {
        std::fprintf(stderr, "tour-crop: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    bool ok = true;
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        bool one = false;
        numbers[i] = args[3 + i].toInt(&one);
        ok = ok && one && numbers[i] >= 0;
    }
    if (!ok || numbers[0] < 1) {
        std::fprintf(stderr, "tour-crop: SCALE (1 or more), X Y W H MAXWIDTH must be whole numbers of 0 or more\n");
        return 2;
    }
    const int scale = numbers[0];
    const int x = numbers[1] * scale, y = numbers[2] * scale;
    const int w = numbers[3] ? numbers[3] * scale : image.width() - x;
    const int h = numbers[4] ? numbers[4] * scale : image.height() - y;
    const QRect wanted(x, y, w, h);
    if (w <= 0 || h <= 0 || !image.rect().contains(wanted)) {
        std::fprintf(stderr, "tour-crop: %dx%d+%d+%d lies outside the %dx%d picture\n", w, h, x, y, image.width(),
                     image.height());
        return 1;
    }
    QImage cut = image.copy(wanted);
    if (!cut.hasAlphaChannel())
        cut = cut.convertToFormat(QImage::Format_RGB32);
    const int maxWidth = numbers[5] * scale;
    if (maxWidth > 0 && cut.width() > maxWidth) {
        // Whole points at the capture's scale, so that the picture's size in
        // points stays whole.
        const int height = scale * int(std::lround(double(cut.height()) * maxWidth / cut.width() / scale));
        cut = cut.scaled(maxWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QSaveFile file(args[2]);
    if (!file.open(QIODevice::WriteOnly) || !cut.save(&file, "PNG", 0) || !file.commit()) {
        std::fprintf(stderr, "tour-crop: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
