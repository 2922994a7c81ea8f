/*
 * Keeps which tip bubble is showing, counts showings in the user defaults and hides a shown tip
 * once its delay has passed. show records the tip for this launch, raises its stored count, makes
 * it active, pulses it and arms the single-shot hide timer. checkHide re-arms that timer in steps
 * no longer than the check interval until the clock reaches the deadline, then dismisses the tip
 * if it is still active. isDone and mayOffer read back the counts and done marks that show and
 * dismiss write.
 */
#include "store/Tips.h"

#include "store/Defaults.h"

#include <QTimer>

#include <cmath>
#include <limits>

#include <time.h>

namespace kv {

namespace {

// The order must follow the enum's: rawValue indexes this array by the tip's underlying value and
// tipFromRaw casts the index back.
constexpr std::array<const char16_t *, 3> rawValues = {u"starterTickers", u"relatedTickers", u"periods"};

QString shownKey(Tip tip) { return QStringLiteral("tips.%1.shown").arg(rawValue(tip)); }
QString doneKey(Tip tip) { return QStringLiteral("tips.%1.done").arg(rawValue(tip)); }

} // namespace

QString rawValue(Tip tip) { return QString::fromUtf16(rawValues[static_cast<size_t>(tip)]); }

std::optional<Tip> tipFromRaw(QStringView raw)
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        if (raw == QStringView(rawValues[i]))
            return static_cast<Tip>(i);
    return std::nullopt;
}

qint64 showLimit(Tip tip)
{
    switch (tip) {
    case Tip::starterTickers:
        return 1;
    case Tip::relatedTickers:
        return 3;
    case Tip::periods:
        break;
    }
    // The periods tip lands here, so its count never reaches the limit and only a dismissal for
    // good makes it done.
    return std::numeric_limits<qint64>::max();
}

Tips &Tips::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static Tips *instance = new Tips(Defaults::shared());
    return *instance;
}

// The interval is raised to at least 1 ms, so armHide never starts a zero-length timer while time
// remains.
Tips::Tips(Defaults &defaults, Clock clock, std::chrono::milliseconds checkInterval, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(std::move(clock)),
      m_checkInterval(std::max(checkInterval, std::chrono::milliseconds(1))),
      m_hideTimer(new QTimer(this))
{
    // The timer belongs to the registry: it dies with it and never outlives it.
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &Tips::checkHide);
}

Tips::~Tips() = default;

qint64 Tips::bootClock()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Whole milliseconds: 5 s and 250 000 000 ns give 5250.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int Tips::pulseCount(Tip tip) const
{
    const auto it = m_pulses.find(tip);
    return it == m_pulses.end() ? 0 : it->second;
}

void Tips::show(Tip tip, double hideAfterSeconds)
{
    m_shownThisLaunch.insert(tip);
    bool ok = false;
    // A missing or unreadable count counts as 0; the stored count stops at the largest qint64
    // instead of wrapping.
    const qint64 count = m_defaults.value(shownKey(tip)).toLongLong(&ok);
    const qint64 shown = ok ? count : 0;
    m_defaults.setValue(shownKey(tip), shown < std::numeric_limits<qint64>::max() ? shown + 1 : shown);
    setActive(tip);
    pulse(tip);

    // Cancelling the earlier pending hide keeps it from hiding this newer tip.
    m_hideTimer->stop();
    m_hideTip.reset();
    if (std::isinf(hideAfterSeconds) && hideAfterSeconds > 0)
        return; // shown until dismissed
    // Positive infinity returned above; NaN and negative delays hide at the next check. A delay of
    // 2.5 s sets m_hideAt to now plus 2500.
    const double seconds = std::isnan(hideAfterSeconds) ? 0.0 : std::max(hideAfterSeconds, 0.0);
    m_hideTip = tip;
    m_hideAt = m_clock() + std::llround(seconds * 1000);
    armHide();
}

void Tips::armHide()
{
    const qint64 remaining = std::max<qint64>(m_hideAt - m_clock(), 0);
    // With 2500 ms left and a 1000 ms interval the timer waits 1000 ms, so a jump in the clock is
    // noticed within one interval.
    m_hideTimer->start(std::chrono::milliseconds(std::min<qint64>(remaining, m_checkInterval.count())));
}

void Tips::checkHide()
{
    if (!m_hideTip)
        return;
    if (m_hideAt > m_clock()) {
        armHide();
        return;
    }
    const Tip tip = *m_hideTip;
    m_hideTip.reset();
    // A tip dismissed or replaced in the meantime is left alone.
    if (m_active == tip)
        dismiss(tip, false);
}

void Tips::dismiss(Tip tip, bool forGood)
{
    if (forGood)
        m_defaults.setValue(doneKey(tip), true);
    if (m_active == tip)
        setActive(std::nullopt);
}

void Tips::pulse(Tip tip)
{
    ++m_pulses[tip];
    emit pulsed(tip);
}

bool Tips::isDone(Tip tip) const
{
    if (m_defaults.boolValue(doneKey(tip), false))
        return true;
    bool ok = false;
    const qint64 shown = m_defaults.value(shownKey(tip)).toLongLong(&ok);
    // A count that does not parse never makes the tip done.
    return ok && shown >= showLimit(tip);
}

bool Tips::mayOffer(Tip tip) const
{
    return !m_active && !isDone(tip) && !m_shownThisLaunch.contains(tip);
}

void Tips::setActive(std::optional<Tip> tip)
{
    if (m_active == tip)
        return;
    m_active = tip;
    emit activeChanged();
}

} // namespace kv
