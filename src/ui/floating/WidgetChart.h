#pragma once

#include "model/Comparison.h"
#include "model/TimeAxis.h"
#include "ui/chart/ChartMapper.h"
#include "ui/floating/WidgetReadout.h"

#include <QColor>
#include <QPen>
#include <QHash>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QWidget>

#include <memory>
#include <optional>

namespace kv {

// Gives the widget's chart its accessible interface: a description of the
// lines and the values the readout shows.
void installWidgetChartAccessibility();

// The compact returns chart of a floating widget: one line per series on
// the trading-time axis, a dashed zero line, time rules with labels under
// the plot, an end label per line in a gutter at the right, and, while the
// pointer is over the plot, a crosshair at the nearest bar with a dot on
// every line whose values go to the widget's hover readout. Values that are
// not finite are left out of the range, the lines, the labels and the dots.
//
// Grid, lines and end labels are one cached picture, drawn again only when
// the data, size, pixel ratio or palette change; a pointer move repaints the
// crosshair's old and new columns over it.
class WidgetChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double gutter = 78;
    static constexpr double labelHeight = 12;
    static constexpr double axisHeight = 14;
    static constexpr double tickSpacing = 92;

    struct EndLabel {
        qsizetype series = 0; // index into the chart's series
        double value = 0;
        QPointF end;          // where the line ends
        double y = 0;         // the label's vertical centre
    };

    // `hoverSeed`: a first pointer position (see hoverSeed()).
    WidgetChart(WidgetReadout *readout, std::optional<double> hoverSeed, QWidget *parent = nullptr);

    // `tradingDates` and `readoutDates`: the comparison's (Comparison), so
    // that the axis keeps calendar time and the hover the dates whose
    // readout is true, as the page's chart does.
    void setData(const QList<ChartSeries> &series, const QHash<QString, QColor> &colors, const QString &interval,
                 bool intraday, const QList<qint64> &tradingDates = {}, const QList<qint64> &readoutDates = {});
    const QList<ChartSeries> &series() const { return m_series; }
    const QHash<QString, QColor> &colors() const { return m_colors; }
    bool intraday() const { return m_intraday; }
    std::optional<double> hoverX() const { return m_hoverX; }
    std::optional<qint64> hoverDate() const;
    ChartMapper mapper() const;
    // The content last handed to the readout.
    const std::optional<WidgetReadout::Content> &shownContent() const { return m_shown; }
    // The latest bar of any line; none without points.
    std::optional<qint64> lastDate() const;

    // The widget's card, which the chart lies on: the window colour veiled by the card fill.
    static QColor cardColour(const QPalette &palette);
    // A dashed pen whose dash lengths are given in points (Qt counts them in pen widths).
    static QPen dashedPen(const QColor &colour, qreal width, qreal on, qreal off);
    // The plot inside a chart of `size`: right of it the gutter, below it the time labels.
    static QRectF plotRect(QSizeF size);
    // From 0 through the finite values, padded by 8 % (at least 0.002) each way.
    static ValueDomain yRange(const QList<ChartSeries> &series);
    // KESTRELVIEW_WIDGET_HOVER when its whole text is a finite decimal number.
    static std::optional<double> hoverSeed(const QProcessEnvironment &environment);
    // The hover position for a pointer at `x`: none over the gutter, never left of minX + 2.
    static std::optional<double> trackedX(double x, const QRectF &plot);
    // The bar nearest the hover position; a position of 1 or less is a fraction of the plot.
    static std::optional<qint64> hoverDate(std::optional<double> hoverX, const QRectF &plot, const TimeAxis &axis);
    // The end labels that fit, highest line first, stacked 12 apart within the plot.
    static QList<EndLabel> endLabels(const QList<ChartSeries> &series, const ChartMapper &mapper);
    // Every series' value at the bar, highest first, those without a number last.
    static WidgetReadout::Content readoutContent(const QList<ChartSeries> &series, const QHash<QString, QColor> &colors,
                                                 bool intraday, qint64 date, const QColor &fallback);
    WidgetReadout::Content readoutContent(qint64 date) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor colorOf(const QString &ticker) const;
    void setHoverX(std::optional<double> x);
    void handOff(bool always);
    void composeBase();
    void updateCrosshair(std::optional<qint64> date);
    void drawGrid(QPainter &p, const ChartMapper &mapper) const;
    void drawLines(QPainter &p, const ChartMapper &mapper, qreal devicePixelRatio) const;
    void drawEndLabels(QPainter &p, const ChartMapper &mapper) const;
    void drawCrosshair(QPainter &p, const ChartMapper &mapper, qint64 date) const;

    WidgetReadout *m_readout;
    QList<ChartSeries> m_series;
    QHash<QString, QColor> m_colors;
    QString m_interval;
    bool m_intraday = false;
    std::shared_ptr<const TimeAxis> m_axis = std::make_shared<TimeAxis>();
    ValueDomain m_yRange = yRange({});
    QImage m_base; // grid, lines and end labels
    bool m_baseValid = false;
    std::optional<double> m_hoverX;
    std::optional<WidgetReadout::Content> m_shown;
    bool m_handedOff = false;
};

} // namespace kv
