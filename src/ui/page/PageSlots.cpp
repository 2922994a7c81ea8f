/*
 * Framed panels that show a name, and a detail after it when there is one, as word-wrapped plain
 * text at a minimum height. The grid panel listens to the store's comparisonChanged signal and
 * rewrites its detail with the comparison's row count. The menu panel takes the defaults but shows
 * only its name.
 */
#include "ui/page/PageSlots.h"

#include "model/ChartFocus.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

SlotPlaceholder::SlotPlaceholder(const QString &name, int height, QWidget *parent)
    : QFrame(parent), m_name(name), m_label(new QLabel(this))
{
    setObjectName(name);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Plain);
    setMinimumHeight(height);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(name);
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(10, 6, 10, 6);
    body->addWidget(m_label);
}

QString SlotPlaceholder::text() const
{
    return m_label->text();
}

void SlotPlaceholder::setDetail(const QString &detail)
{
    // An empty detail shows the name alone; otherwise name "MultiPeriodGrid" and detail "3 rows"
    // read "MultiPeriodGrid · 3 rows".
    m_label->setText(detail.isEmpty() ? m_name : m_name + QStringLiteral(" · ") + detail);
}

MultiPeriodGridSlot::MultiPeriodGridSlot(Store &store, ChartFocus &focus, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodGrid"), 120, parent), m_store(store)
{
    Q_UNUSED(focus);
    connect(&m_store, &Store::comparisonChanged, this, &MultiPeriodGridSlot::follow);
    // Run once here so the detail is right before the first change signal arrives.
    follow();
}

void MultiPeriodGridSlot::follow()
{
    const std::optional<Comparison> &comparison = m_store.comparison();
    // With no comparison loaded the count is 0, so the panel reads "0 rows".
    setDetail(QStringLiteral("%1 rows").arg(comparison ? comparison->rows.size() : 0));
}

MultiPeriodMenuSlot::MultiPeriodMenuSlot(Defaults &defaults, QWidget *parent)
    : SlotPlaceholder(QStringLiteral("MultiPeriodMenu"), 24, parent)
{
    Q_UNUSED(defaults);
}

} // namespace kv
