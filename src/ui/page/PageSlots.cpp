#include "ui/page/PageSlots.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

SlotPlaceholder::SlotPlaceholder(const QString &name, const QString &detail, int height, QWidget *parent)
    : QFrame(parent), m_label(new QLabel(this)), m_body(new QVBoxLayout(this))
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setMinimumHeight(height);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(detail.isEmpty() ? name : name + QStringLiteral(" · ") + detail);
    m_body->setContentsMargins(10, 6, 10, 6);
    m_body->addWidget(m_label);
}

QString SlotPlaceholder::text() const
{
    return m_label->text();
}

ComparisonChartSlot::ComparisonChartSlot(const Comparison &comparison, const ComparisonList &list, bool intraday,
                                         bool logScale, bool zoomsToPinned, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("ComparisonChart"),
                      QStringLiteral("%1 lines%2%3")
                          .arg(comparison.series.size())
                          .arg(intraday ? QStringLiteral(" · intraday") : QString())
                          .arg(logScale ? QStringLiteral(" · log scale") : QString()),
                      200, parent),
      m_intraday(intraday), m_zoomsToPinned(zoomsToPinned)
{
    Q_UNUSED(list);
}

MultiPeriodGridSlot::MultiPeriodGridSlot(const Comparison &comparison, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodGrid"), QStringLiteral("%1 rows").arg(comparison.rows.size()), 120,
                      parent)
{
}

MultiPeriodMenuSlot::MultiPeriodMenuSlot(QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodMenu"), {}, 24, parent)
{
}

} // namespace kv
