#include "ui/common/SoftShadow.h"

#include "ui/common/ContinuousRect.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

namespace {

// One horizontal or vertical box-blur pass over the alpha channel.
void boxBlur(std::vector<float> &alpha, int w, int h, int r, bool horizontal)
{
    if (r <= 0)
        return;
    std::vector<float> out(alpha.size());
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float & {
            return horizontal ? alpha[size_t(line) * size_t(w) + size_t(i)] : alpha[size_t(i) * size_t(w) + size_t(line)];
        };
        auto put = [&](int i, float v) {
            if (horizontal)
                out[size_t(line) * size_t(w) + size_t(i)] = v;
            else
                out[size_t(i) * size_t(w) + size_t(line)] = v;
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? at(i) : 0.0f;
        for (int i = 0; i < length; ++i) {
            put(i, sum * scale);
            const int add = i + r + 1;
            const int drop = i - r;
            if (add < length)
                sum += at(add);
            if (drop >= 0)
                sum -= at(drop);
        }
    }
    alpha.swap(out);
}

QImage blurredShape(QSize size, qreal radius, qreal blur, qreal dpr)
{
    const int margin = qCeil(blur * dpr);
    const QSize pixels(qCeil(size.width() * dpr) + 2 * margin, qCeil(size.height() * dpr) + 2 * margin);
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(continuousRoundedRect(QRectF(margin, margin, size.width() * dpr, size.height() * dpr),
                                         radius * dpr));
    }
    const int w = pixels.width(), h = pixels.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x]));
    }
    // Three box passes approximate a Gaussian of the blur radius.
    const int r = qMax(0, qRound(blur * dpr / 2.0 / 1.5));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, w, h, r, true);
        boxBlur(alpha, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shape.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, qBound(0, qRound(alpha[size_t(y) * size_t(w) + size_t(x)]), 255));
    }
    shape.setDevicePixelRatio(dpr);
    return shape;
}

struct ShadowKey {
    QSize blurred;
    qreal radius, blur, dpr;
    qreal opacity; // what the short shadow carries; 0 for the blurred image
    bool operator==(const ShadowKey &) const = default;
};

size_t qHash(const ShadowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.blurred.width(), key.blurred.height(), key.radius, key.blur, key.dpr,
                      key.opacity);
}

// A long shadow but for its middle, at a short length: its corners as they
// are and its edges a tile long, every column of the top and bottom tiles and
// every row of the side tiles alike (device pixels). Laid out at any size by
// repeating the tiles, so that a card of a new size costs no new picture.
struct Bands {
    QImage shadow;
    QColor shade;
};

// Rows of a side tile: under the raster engine's thread-pool threshold, and
// a tall card's sides cost a few blits of the rows on screen. The top and
// bottom tiles are wider: their rows are few.
constexpr int tileRows = 64, tileColumns = 256;

qint64 piecesMade = 0;

} // namespace

qint64 softShadowPiecesMade()
{
    return piecesMade;
}

namespace {

// A shadow as paintSoftShadow lays it out, in device pixels from `origin`:
// whole from `image`, or from the corners and tiles of `bands` with one
// shade over the middle `middle`.
struct Layout {
    const QImage *image = nullptr;
    Bands *bands = nullptr;
    QPointF origin;
    QSize full;
    std::array<std::pair<int, int>, 3> xs{}, ys{};
    int topRows = 0, bottomRows = 0, leftColumns = 0, rightColumns = 0, shortWidth = 0, shortHeight = 0;
    QRect middle;
    bool whole = false;
};

std::optional<Layout> layOut(const QRectF &rect, qreal radius, qreal opacity, qreal blur, QPointF offset, qreal dpr)
{
    if (rect.isEmpty() || opacity <= 0)
        return std::nullopt;
    const QSize size(qCeil(rect.width()), qCeil(rect.height()));
    // Away from the corners a shadow is the same along each edge: a long
    // side is blurred once at a short length, and its middle stretched. A
    // tall card costs the blur of its corners, not of its whole area.
    // (At a fractional pixel ratio the pieces would not meet on whole pixels.)
    const int reach = qCeil(radius * continuousCornerReach) + qCeil(blur) + 2;
    const bool wholePixels = dpr == std::round(dpr);
    const QSize blurred = wholePixels
        ? QSize(std::min(size.width(), 2 * reach + 1), std::min(size.height(), 2 * reach + 1))
        : size;
    // Looked up for every card at every frame: a plain key, no text.
    const ShadowKey key{blurred, radius, blur, dpr, 0};
    static QCache<ShadowKey, QImage> cache(24);
    QImage *image = cache.object(key);
    if (!image) {
        image = new QImage(blurredShape(blurred, radius, blur, dpr));
        cache.insert(key, image);
    }
    Layout out;
    out.image = image;
    const int margin = qCeil(blur * dpr);
    out.origin = rect.topLeft() + offset - QPointF(margin, margin) / dpr;
    if (blurred == size) {
        out.whole = true;
        return out;
    }
    // Nine pieces: corners as they are, the middle row and column stretched.
    const QSize full(qCeil(size.width() * dpr) + 2 * margin, qCeil(size.height() * dpr) + 2 * margin);
    out.full = full;
    const auto cuts = [](int source, int target) {
        const int low = source / 2, high = source - low - 1;
        return std::array<std::pair<int, int>, 3>{
            std::pair(0, 0), std::pair(low, low), std::pair(source - high, target - high)};
    };
    const auto spans = [](int source, int target) {
        const int low = source / 2, high = source - low - 1;
        return std::array<std::pair<int, int>, 3>{std::pair(low, low), std::pair(1, target - low - high),
                                                  std::pair(high, high)};
    };
    const auto xs = cuts(image->width(), full.width()), ys = cuts(image->height(), full.height());
    const auto ws = spans(image->width(), full.width()), hs = spans(image->height(), full.height());
    out.xs = xs;
    out.ys = ys;
    // Stretching pieces at every frame is slow: a short shadow is made
    // once from the pieces, carrying the shadow's opacity so that a card
    // at rest has its shadow copied as it is (one fading draws it fainter
    // through the painter), and its tiles are laid along the edges at
    // any size. A card resized costs nothing new.
    const ShadowKey sized{blurred, radius, blur, dpr, opacity};
    static QCache<ShadowKey, Bands> banded(16 * 1024 * 1024);
    Bands *bands = banded.object(sized);
    out.topRows = ys[1].second;
    out.bottomRows = full.height() - ys[2].second;
    out.leftColumns = xs[1].second;
    out.rightColumns = full.width() - xs[2].second;
    out.shortWidth = out.leftColumns + tileColumns + out.rightColumns;
    out.shortHeight = out.topRows + tileRows + out.bottomRows;
    if (!bands) {
        auto made = std::make_unique<Bands>();
        const auto shortXs = cuts(image->width(), out.shortWidth), shortYs = cuts(image->height(), out.shortHeight);
        const auto shortWs = spans(image->width(), out.shortWidth), shortHs = spans(image->height(), out.shortHeight);
        QImage shadow(out.shortWidth, out.shortHeight, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        QPainter p(&shadow);
        p.setOpacity(opacity);
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j) {
                if ((i == 1 && j == 1) || shortWs[i].first <= 0 || shortHs[j].first <= 0 || shortWs[i].second <= 0
                    || shortHs[j].second <= 0)
                    continue;
                p.drawImage(QRect(shortXs[i].second, shortYs[j].second, shortWs[i].second, shortHs[j].second),
                            *image, QRect(shortXs[i].first, shortYs[j].first, shortWs[i].first, shortHs[j].first));
            }
        p.end();
        shadow.setDevicePixelRatio(dpr);
        made->shadow = std::move(shadow);
        made->shade = QColor::fromRgba(image->pixel(xs[1].first, ys[1].first));
        made->shade.setAlphaF(made->shade.alphaF() * float(opacity));
        ++piecesMade;
        const qsizetype cost = made->shadow.sizeInBytes();
        bands = made.get();
        if (!banded.insert(sized, made.release(), cost))
            bands = nullptr;
    }
    out.bands = bands;
    out.middle = QRect(xs[1].second, ys[1].second, ws[1].second, hs[1].second);
    return out;
}

} // namespace

std::optional<SoftShadowMiddle> softShadowMiddle(const QRectF &rect, qreal radius, qreal opacity, qreal blur,
                                                 QPointF offset, qreal dpr)
{
    const auto layout = layOut(rect, radius, opacity, blur, offset, dpr);
    if (!layout || !layout->bands || layout->middle.isEmpty())
        return std::nullopt;
    return SoftShadowMiddle{QRectF(layout->origin + QPointF(layout->middle.topLeft()) / dpr,
                                   QSizeF(layout->middle.size()) / dpr),
                            layout->bands->shade};
}

void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, qreal opacity, qreal blur, QPointF offset)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto layout = layOut(rect, radius, opacity, blur, offset, dpr);
    if (!layout)
        return;
    const QPointF origin = layout->origin;
    painter.save();
    const qreal outer = painter.opacity();
    painter.setOpacity(outer * opacity);
    if (layout->whole) {
        painter.drawImage(origin, *layout->image);
    } else if (Bands *bands = layout->bands) {
        painter.setOpacity(outer);
        // Most frames repaint a few small areas: pieces outside them are skipped.
        const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
        const QImage &piece = bands->shadow;
        const auto place = [&](QPoint at, QRect part) {
            const QRectF target(origin + QPointF(at) / dpr, QSizeF(part.size()) / dpr);
            if (!part.isEmpty() && (clip.isNull() || clip.intersects(target)))
                painter.drawImage(target.topLeft(), piece, part);
        };
        const auto &xs = layout->xs, &ys = layout->ys;
        const QSize full = layout->full;
        const int topRows = layout->topRows, bottomRows = layout->bottomRows, leftColumns = layout->leftColumns,
                  rightColumns = layout->rightColumns, shortWidth = layout->shortWidth,
                  shortHeight = layout->shortHeight;
        const int middleColumns = full.width() - leftColumns - rightColumns;
        const int middleRows = full.height() - topRows - bottomRows;
        // The corners as they are.
        place(QPoint(0, 0), QRect(0, 0, leftColumns, topRows));
        place(QPoint(xs[2].second, 0), QRect(shortWidth - rightColumns, 0, rightColumns, topRows));
        place(QPoint(0, ys[2].second), QRect(0, shortHeight - bottomRows, leftColumns, bottomRows));
        place(QPoint(xs[2].second, ys[2].second),
              QRect(shortWidth - rightColumns, shortHeight - bottomRows, rightColumns, bottomRows));
        // The edges, a tile at a time.
        for (int x = 0; x < middleColumns; x += tileColumns) {
            const int columns = std::min(tileColumns, middleColumns - x);
            place(QPoint(leftColumns + x, 0), QRect(leftColumns, 0, columns, topRows));
            place(QPoint(leftColumns + x, ys[2].second), QRect(leftColumns, shortHeight - bottomRows, columns, bottomRows));
        }
        for (int y = 0; y < middleRows; y += tileRows) {
            const int rows = std::min(tileRows, middleRows - y);
            place(QPoint(0, topRows + y), QRect(0, topRows, leftColumns, rows));
            place(QPoint(xs[2].second, topRows + y), QRect(shortWidth - rightColumns, topRows, rightColumns, rows));
        }
        // The middle is one shade all over.
        const QRect m = layout->middle;
        const QRectF middle(origin + QPointF(m.topLeft()) / dpr, QSizeF(m.size()) / dpr);
        if (clip.isNull() || clip.intersects(middle)) {
            // In strips of at most 64 pixel rows: the raster engine hands a
            // taller fill to its thread pool, and waking that costs more
            // than the fill.
            const qreal strip = std::max(1.0, std::floor(64 / dpr));
            for (qreal y = middle.top(); y < middle.bottom(); y += strip)
                painter.fillRect(QRectF(middle.left(), y, middle.width(), std::min(strip, middle.bottom() - y)),
                                 bands->shade);
        }
    }
    painter.restore();
}

} // namespace kv
