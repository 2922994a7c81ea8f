// What the page's rounded shapes cost to draw: every pill, chip, badge and
// card builds its continuous-corner outline at each paint.
#include "ui/common/ContinuousRect.h"
#include "ui/page/PageStyle.h"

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
