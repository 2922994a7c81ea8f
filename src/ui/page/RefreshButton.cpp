#include "ui/page/RefreshButton.h"

#include "model/MarketTime.h"
#include "ui/common/ShortcutText.h"
#include "ui/page/PageStyle.h"

#include <QKeySequence>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace kv {

namespace {
constexpr int minimumSpin = 700;
constexpr int poll = 100;
}

RefreshButton::RefreshButton(Store &store, QWidget *parent) : QPushButton(parent), m_store(store)
{
    setText(QStringLiteral("↻  Refresh Prices"));
    setFocusPolicy(Qt::NoFocus);
    m_wait = new QTimer(this);
    m_wait->setSingleShot(true);
    connect(m_wait, &QTimer::timeout, this, &RefreshButton::settle);
    m_spin = new QTimer(this);
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    connect(this, &QPushButton::clicked, this, &RefreshButton::clickedNow);
    connect(&m_store, &Store::isLoadingChanged, this, &RefreshButton::follow);
    connect(&m_store, &Store::comparisonChanged, this, &RefreshButton::follow);
    follow();
}

bool RefreshButton::busy() const { return m_spinning || m_store.isLoading(); }

QString RefreshButton::helpText() const
{
    QString text = QStringLiteral("Refresh prices now (%1)")
                       .arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R)));
    const auto &comparison = m_store.comparison();
    if (comparison && comparison->lastQuote)
        text += QStringLiteral(". Latest price: ") + MarketTime::dateTime(*comparison->lastQuote);
    return text;
}

void RefreshButton::clickedNow()
{
    m_spinning = true;
    setEnabled(false);
    m_store.refresh(true);
    m_wait->start(minimumSpin);
    follow();
}

// After the minimum, check every 0.1 s until the store is idle.
void RefreshButton::settle()
{
    if (m_store.isLoading()) {
        m_wait->start(poll);
        return;
    }
    m_spinning = false;
    setEnabled(true);
    follow();
}

void RefreshButton::follow()
{
    setToolTip(helpText());
    if (busy() && !m_spin->isActive())
        m_spin->start();
    else if (!busy())
        m_spin->stop();
    update();
}

void RefreshButton::paintEvent(QPaintEvent *event)
{
    if (!busy()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = 6;
    const QRectF arc(width() / 2.0 - r, height() / 2.0 - r, 2 * r, 2 * r);
    p.setPen(QPen(style::secondary(this), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(arc, -m_angle * 16, 270 * 16);
}

} // namespace kv
