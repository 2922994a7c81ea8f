// What the page's rounded shapes cost to draw: every pill, chip, badge and
// card builds its continuous-corner outline at each paint.
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SoftShadow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_ContinuousRectPath(benchmark::State &state)
{
    const QRectF rect(0.5, 0.5, 84, 28);
    for (auto _ : state) {
        QPainterPath path = kv::continuousRoundedRect(rect, 14);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_ContinuousRectPath);

// One capsule filled and stroked inside, as a preset pill draws itself.
void BM_PillPaint(benchmark::State &state)
{
    QImage image(96, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (auto _ : state)
        kv::style::capsule(painter, QRectF(4, 4, 84, 28), QColor(59, 91, 219, 40), QColor(0, 0, 0, 18));
}
BENCHMARK(BM_PillPaint);

// The chart's card: a large rounded rectangle, filled and rimmed.
void BM_CardPaint(benchmark::State &state)
{
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (auto _ : state)
        kv::style::roundedRect(painter, QRectF(10, 10, 980, 560), 16, QColor(255, 255, 255, 209), QColor(0, 0, 0, 18));
}
BENCHMARK(BM_CardPaint);

// The same card's shadow on the backdrop, opaque and while the card is dimmed.
void BM_CardShadow(benchmark::State &state)
{
    QImage image(1040, 640, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 0, 1040, 640));
    const qreal opacity = qreal(state.range(0)) / 100;
    for (auto _ : state)
        kv::paintSoftShadow(painter, QRectF(20, 20, 980, 560), 16, 0.06 * opacity, 14, QPointF(0, 6));
}
BENCHMARK(BM_CardShadow)->Arg(100)->Arg(55);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
