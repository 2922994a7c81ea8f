/*
 * Drives the page from three environment variables read once by Environment::fromProcess. start
 * applies any pins, shows a readable tip after a one-second wait, and then startSweep hovers each
 * ticker of the selected list in turn, one single-shot timer per step, for a number of passes.
 * finished is emitted once nothing is left to do. The sweep's state (step length, pass, tickers
 * and position) is reset in startSweep and advanced only by sweepNext.
 */
#include "ui/page/PageAutomation.h"

#include "model/ChartFocus.h"
#include "store/Store.h"

#include <QTimer>

#include <charconv>
#include <cmath>

namespace kv {

namespace {

std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// Longest wait a step may ask for; longer or unreadable values count as unusable.
constexpr double maxStepSeconds = 24 * 60 * 60;

} // namespace

PageAutomation::Environment PageAutomation::Environment::fromProcess()
{
    return {.pin = environmentValue("KESTRELVIEW_PIN"),
            .tip = environmentValue("KESTRELVIEW_TIP"),
            .hoverSweep = environmentValue("KESTRELVIEW_HOVER_SWEEP")};
}

QSet<QString> PageAutomation::pins(const QString &value)
{
    QSet<QString> result;
    // Comma-separated and free of duplicates: "X,,Y,X" becomes {X, Y}.
    for (const QString &piece : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        result.insert(piece);
    return result;
}

double PageAutomation::sweepStep(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    double number = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto [ptr, error] = std::from_chars(bytes.constData(), end, number, std::chars_format::general);
    // The whole text must be one finite number: "2.5" gives 2.5, while "2.5s", " 3", "inf", any
    // value up to 1 and anything over a day all give defaultStepSeconds.
    if (bytes.isEmpty() || error != std::errc() || ptr != end || !std::isfinite(number) || number <= 1
        || number > maxStepSeconds)
        return defaultStepSeconds;
    return number;
}

PageAutomation::PageAutomation(Environment environment, ChartFocus &focus, Store &store, Tips &tips, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_focus(&focus), m_store(&store), m_tips(tips)
{
}

void PageAutomation::start()
{
    if (m_environment.pin && m_focus) {
        // Shown only: these pins are never written into the stored highlights.
        m_focus->setOnPinnedChange({});
        m_focus->setPinned(pins(*m_environment.pin));
    }
    const std::optional<Tip> tip = m_environment.tip ? tipFromRaw(*m_environment.tip) : std::nullopt;
    // Without a readable tip the sweep starts at once, with no one-second wait.
    if (tip)
        wait(1, &PageAutomation::afterPins);
    else
        startSweep();
}

void PageAutomation::afterPins()
{
    // Only reached when start found a readable tip, so the dereference holds.
    if (const std::optional<Tip> tip = tipFromRaw(*m_environment.tip))
        m_tips.show(*tip, 60);
    startSweep();
}

void PageAutomation::startSweep()
{
    if (!m_environment.hoverSweep) {
        emit finished();
        return;
    }
    m_step = sweepStep(*m_environment.hoverSweep);
    m_pass = -1;
    m_tickers.clear();
    m_position = 0;
    wait(m_step, &PageAutomation::sweepNext);
}

void PageAutomation::sweepNext()
{
    // A pass takes the list's tickers afresh; one without tickers takes no time.
    while (m_position >= m_tickers.size()) {
        // m_pass starts at -1, so the first step begins pass 0; an empty or missing list makes the
        // loop go straight on to the next pass.
        if (++m_pass >= passes) {
            emit finished();
            return;
        }
        m_tickers.clear();
        m_position = 0;
        if (m_store && m_store->selection())
            if (const std::optional<ComparisonList> list = m_store->list(*m_store->selection()))
                m_tickers = list->tickers;
    }
    // After the loop m_position is within m_tickers, so the index is valid.
    if (m_focus)
        m_focus->setHovered(m_tickers[m_position]);
    ++m_position;
    wait(m_step, &PageAutomation::sweepNext);
}

void PageAutomation::wait(double seconds, void (PageAutomation::*next)())
{
    // Seconds are rounded to whole milliseconds, 1.5 to 1500; with this object as the context, the
    // timer is dropped if the object is destroyed first.
    QTimer::singleShot(std::chrono::milliseconds(qint64(std::llround(seconds * 1000))), Qt::PreciseTimer, this,
                       [this, next] { (this->*next)(); });
}

} // namespace kv
