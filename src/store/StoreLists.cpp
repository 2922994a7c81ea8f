/*
 * Changes the comparison lists: creating, copying, deleting, renaming, and setting tickers,
 * benchmark and period, plus building a list's web address. Every change goes through create,
 * deleteList or edit. With accountPath() set, these send an accountsync operation through enqueue;
 * otherwise they rewrite a copy of m_localLists and store it with setLocalLists. Each then calls
 * refresh(false) so the comparison shown matches. Ticker and benchmark changes act only on the
 * selected list, and only when currentAccess() is editable; period changes on a featured selection
 * go to m_viewPeriods and leave the list alone.
 */
#include "store/Store.h"

#include "account/AccountSync.h"
#include "model/DateLabel.h"
#include "model/TextTrim.h"
#include "model/EpochTime.h"
#include "store/Tips.h"

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// The first `count` user-perceived characters.
QString leadingCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // Each step moves past one grapheme, so "é" written as a letter plus a combining accent counts
    // once; with count 3, "héllo" gives "hél".
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    // Text shorter than `count` graphemes comes back whole; a count of 0 gives an empty string.
    return seen < count ? text : text.first(finder.position());
}

QString normalisedSymbol(const QString &text, bool lineBreaks)
{
    return trimmedSpaces(text.toUpper(), lineBreaks);
}

} // namespace

// --- Creating and managing lists ----------------------------------------------

void Store::create(const QString &name, const QStringList &tickers, Timeframe preset, const QString &benchmark)
{
    // The id is made before the branch so that both paths select the same new list.
    const QUuid id = QUuid::createUuid();
    if (accountPath()) {
        enqueue(accountsync::Create{.id = id, .name = name, .tickers = tickers, .preset = preset,
                                            .benchmark = benchmark, .at = epochMillisNow()});
    } else {
        QList<ComparisonList> lists = m_localLists;
        lists.append(ComparisonList::make(id, name, tickers, benchmark, preset));
        setLocalLists(std::move(lists));
    }
    setSelection(SidebarItem::list(id));
    refresh(false);
}

void Store::addList()
{
    const qsizetype n = lists().size();
    const bool first = n == 0;
    // The number follows the lists shown: with two lists the new one is "My List 3". Only the very
    // first list gets the starter tickers and the tip.
    create(u"My List %1"_s.arg(n + 1), first ? starterTickers : QStringList(), Timeframe::oneYear, u"SPY"_s);
    if (first && m_tips.mayOffer(Tip::starterTickers))
        m_tips.show(Tip::starterTickers, 20);
}

void Store::duplicate(const QUuid &id)
{
    const QList<ComparisonList> shown = lists();
    // Looked up among the shown lists, so anything the sidebar shows can be copied; an id not
    // shown does nothing.
    const auto index = indexOf(shown, id);
    if (!index)
        return;
    const ComparisonList &source = shown[*index];
    create(source.name + u" Copy"_s, source.tickers, source.preset, source.benchmark);
}

void Store::saveFeaturedAsList()
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    if (!list || currentAccess() != ListAccess::featured)
        return;
    // The copy keeps at most maxTickers tickers, and becomes an ordinary list of the user's own.
    create(list->name, list->tickers.mid(0, maxTickers), list->preset, list->benchmark);
}

void Store::deleteList(QUuid id)
{
    if (accountPath()) {
        enqueue(accountsync::Delete{.id = id});
    } else {
        QList<ComparisonList> lists = m_localLists;
        lists.removeIf([&id](const ComparisonList &list) { return list.id == id; });
        setLocalLists(std::move(lists));
    }
    // Only when the deleted list is the one selected does the selection move.
    if (m_selection == SidebarItem::list(id))
        selectFallback();
    refresh(false);
}

void Store::rename(const QUuid &id, const QString &name)
{
    // The cut may end on a space inside the name: trimmed again, the stored
    // name never ends with one.
    const QString trimmed =
        trimmedSpaces(leadingCharacters(trimmedSpaces(name, false), maxNameLength), false);
    // A name that is empty or only spaces leaves the list's name as it was.
    if (trimmed.isEmpty())
        return;
    edit(id, accountsync::Rename{.id = id, .name = trimmed, .at = epochMillisNow()},
         [&trimmed](ComparisonList &list) { list.name = trimmed; });
}

// On the account path the operation carries the change and `change` is never run. Locally,
// `change` edits a copy, which gets a new lastModifiedAt; an unknown id changes nothing but still
// refreshes.
void Store::edit(const QUuid &id, accountsync::Op op, const Change &change)
{
    if (accountPath()) {
        enqueue(std::move(op));
        refresh(false);
        return;
    }
    if (const auto index = indexOf(m_localLists, id)) {
        QList<ComparisonList> lists = m_localLists;
        change(lists[*index]);
        lists[*index].lastModifiedAt = epochMillisNow();
        setLocalLists(std::move(lists));
    }
    refresh(false);
}

// --- Tickers and benchmark ----------------------------------------------------

std::optional<ComparisonList> Store::editableSelection() const
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    if (!list || currentAccess() != ListAccess::editable)
        return std::nullopt;
    return list;
}

Store::AddResult Store::addTickers(const QStringList &symbols)
{
    const auto list = editableSelection();
    if (!list)
        return {};
    AddResult result;
    QStringList tickers = list->tickers;
    // `tickers` grows inside the loop, so a symbol given twice in one batch is added once.
    for (const QString &text : symbols) {
        const QString symbol = normalisedSymbol(text, true);
        if (symbol.isEmpty() || tickers.contains(symbol))
            continue;
        // An empty universe (not yet loaded) lets any symbol through.
        if (!m_universe.isEmpty() && !m_universe.contains(symbol)) {
            result.unknown.append(symbol);
            continue;
        }
        // Example: with maxTickers - 1 tickers listed, adding "aapl, msft" adds AAPL and counts
        // MSFT in overLimit.
        if (tickers.size() >= maxTickers) {
            ++result.overLimit;
            continue;
        }
        tickers.append(symbol);
    }
    // Nothing new (only duplicates, unknowns or over-limit symbols) means no edit and no
    // highlight.
    if (tickers == list->tickers)
        return result;
    // The tickers in the new list that were not in the old one, for the highlight.
    QSet<QString> added(tickers.begin(), tickers.end());
    for (const QString &ticker : list->tickers)
        added.remove(ticker);
    edit(list->id, accountsync::SetTickers{.id = list->id, .tickers = tickers, .at = epochMillisNow()},
         [&tickers](ComparisonList &l) { l.tickers = tickers; });
    markAdded(added);
    return result;
}

void Store::removeTickers(const QSet<QString> &remove)
{
    const auto list = editableSelection();
    if (!list)
        return;
    QStringList tickers = list->tickers;
    tickers.removeIf([&remove](const QString &t) { return remove.contains(t); });
    edit(list->id, accountsync::SetTickers{.id = list->id, .tickers = tickers, .at = epochMillisNow()},
         [&tickers](ComparisonList &l) { l.tickers = tickers; });
}

void Store::makeBenchmark(QString ticker)
{
    const auto list = editableSelection();
    if (!list || list->benchmark == ticker)
        return;
    // The new benchmark leaves the ticker list first; the old benchmark is not put back into it.
    // These are two operations, tickers before benchmark.
    QStringList tickers = list->tickers;
    tickers.removeAll(ticker);
    edit(list->id, accountsync::SetTickers{.id = list->id, .tickers = tickers, .at = epochMillisNow()},
         [&tickers](ComparisonList &l) { l.tickers = tickers; });
    edit(list->id, accountsync::SetBenchmark{.id = list->id, .benchmark = ticker, .at = epochMillisNow()},
         [&ticker](ComparisonList &l) { l.benchmark = ticker; });
}

void Store::setBenchmark(const QString &text)
{
    const auto list = editableSelection();
    if (!list)
        return;
    const QString symbol = normalisedSymbol(text, false);
    // An unknown or empty symbol is dropped without any report.
    if (symbol.isEmpty() || (!m_universe.isEmpty() && !m_universe.contains(symbol)))
        return;
    edit(list->id, accountsync::SetBenchmark{.id = list->id, .benchmark = symbol, .at = epochMillisNow()},
         [&symbol](ComparisonList &l) { l.benchmark = symbol; });
}

void Store::markAdded(const QSet<QString> &tickers)
{
    if (tickers.isEmpty())
        return;
    // Added to the highlighted set now, and taken out again after justAddedDuration.
    setJustAdded(m_justAdded | tickers);
    QTimer::singleShot(justAddedDuration, Qt::PreciseTimer, this, [this, tickers] {
        setJustAdded(m_justAdded - tickers);
    });
}

// --- Period ----------------------------------------------------------------------

void Store::choosePeriod(const ComparisonList &list, const ListPeriod &period, accountsync::Op op)
{
    // Choosing the period already in force sends nothing.
    if (period == periodOf(list))
        return;
    // A featured selection keeps the period as a view setting only, so the featured list itself is
    // never edited.
    if (setViewPeriod(period, list))
        return;
    edit(list.id, std::move(op), [&period](ComparisonList &l) {
        l.preset = period.preset;
        l.scenario = period.scenario;
        l.rangeStart = period.start;
        l.rangeEnd = period.end;
    });
}

bool Store::setViewPeriod(const ListPeriod &period, const ComparisonList &)
{
    // Goes by the current selection; the list argument is not used.
    if (!m_selection || !m_selection->isFeatured())
        return false;
    m_viewPeriods.insert(*m_selection->featuredId(), period);
    emit viewPeriodsChanged();
    refresh(false);
    return true;
}

void Store::setTimeframe(Timeframe preset)
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    if (!list)
        return;
    choosePeriod(*list, {.preset = preset},
                 accountsync::SetPreset{.id = list->id, .preset = preset, .at = epochMillisNow()});
}

void Store::setScenario(const Scenario &scenario)
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    if (!list)
        return;
    const Scenario::Clamped range = Scenario::clamp(scenario.start, scenario.end, 40);
    choosePeriod(*list, {.preset = list->preset, .scenario = scenario.id, .start = range.start, .end = range.end},
                 accountsync::SetScenario{.id = list->id, .scenario = scenario.id, .start = range.start,
                                          .end = range.end, .at = epochMillisNow()});
}

void Store::alignStart(const Comparison::LateStarter &starter)
{
    const auto list = m_selection ? this->list(*m_selection) : std::nullopt;
    if (!list || !m_comparison)
        return;
    // The late starter's first date, as a UTC date label, becomes the start; the end stays that of
    // the comparison now shown. No scenario id is set, so the range is a custom one.
    const QString start = DateLabel::parser().string(QDateTime::fromMSecsSinceEpoch(starter.start, Qt::UTC));
    const QString end = m_comparison->end;
    choosePeriod(*list, {.preset = list->preset, .start = start, .end = end},
                 accountsync::SetScenario{.id = list->id, .start = start, .end = end, .at = epochMillisNow()});
}

std::optional<QUrl> Store::webURL(const ComparisonList &list) const
{
    if (list.tickers.isEmpty() || m_account->endpoints().webError)
        return std::nullopt;
    // The page asks at every change of the store; a list of 200 encodes and
    // parses a long address each time.
    const QUrl &web = m_account->endpoints().web;
    // Reuses the address while the tickers, preset and web origin are all unchanged.
    if (m_webURL && m_webURL->tickers == list.tickers && m_webURL->preset == list.preset && m_webURL->web == web)
        return m_webURL->url;
    // Each ticker is one path segment item: a "/", "?" or "#" in one must not
    // change what the address names.
    QStringList encoded;
    // Example: a ticker "A/B" becomes "A%2FB".
    for (const QString &ticker : list.tickers.mid(0, maxTickers))
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(ticker)));
    QString origin = m_account->endpoints().web.toString(QUrl::FullyEncoded);
    // Without the chop, an origin ending in "/" would give "//t/".
    if (origin.endsWith(u'/'))
        origin.chop(1); // an origin written with its root path
    const QString text = origin + u"/t/"_s + encoded.join(u',') + u"?preset="_s + rawValue(list.preset);
    const QUrl url(text, QUrl::StrictMode);
    // An address that does not parse is cached as nullopt, so the same list is not encoded again.
    m_webURL = WebURL{list.tickers, list.preset, web, url.isValid() ? std::optional(url) : std::nullopt};
    return m_webURL->url;
}

} // namespace kv
