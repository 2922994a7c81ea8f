#pragma once

#include "model/Comparison.h"
#include "model/TimeAxis.h"
#include "ui/chart/ChartMapper.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace kv::test {

inline constexpr qint64 kDayMs = 86400000;
// A Monday, 21:00 UTC.
inline qint64 day0() { return QDateTime(QDate(2024, 1, 1), QTime(21, 0), QTimeZone::utc()).toMSecsSinceEpoch(); }

// A series with one value per calendar day from day0().
inline ChartSeries series(const QString &ticker, const QList<double> &values, bool benchmark = false)
{
    ChartSeries s{ticker, {}, benchmark};
    for (qsizetype i = 0; i < values.size(); ++i)
        s.points.append(ChartPoint{day0() + i * kDayMs, values.at(i)});
    return s;
}

// An axis over `days` consecutive days (no cuts).
inline std::shared_ptr<const TimeAxis> dayAxis(int days)
{
    std::vector<qint64> dates;
    for (int i = 0; i < days; ++i)
        dates.push_back(day0() + i * kDayMs);
    return std::make_shared<const TimeAxis>(std::move(dates), u"1D");
}

inline ChartMapper mapper(const QRectF &plot, ValueDomain y, bool log = false, int days = 3)
{
    return ChartMapper{plot, dayAxis(days), y, log};
}

} // namespace kv::test
