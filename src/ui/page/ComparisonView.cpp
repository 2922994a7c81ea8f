#include "ui/page/ComparisonView.h"

#include "model/ChartFocus.h"
#include "model/ListPeriod.h"
#include "model/Palette.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "store/Tips.h"
#include "ui/chart/LegendView.h"
#include "ui/common/SystemFont.h"
#include "ui/common/TipAnchor.h"
#include "ui/page/EmptyStateView.h"
#include "ui/page/FocusedTickerCard.h"
#include "ui/page/HelpButton.h"
#include "ui/page/LateStarterNote.h"
#include "ui/page/ListTitle.h"
#include "ui/page/PageBlocks.h"
#include "ui/page/PageSlots.h"
#include "ui/page/PeriodBar.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/RefreshButton.h"
#include "ui/page/RelatedTickersBar.h"
#include "ui/page/SummaryStrip.h"
#include "ui/page/TickerInput.h"
#include "ui/rankings/RankingTable.h"
#include "ui/shell/ListActions.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kv {

namespace {

const char *const keptProperty = "kvKept";

bool isKept(const QWidget *widget)
{
    return widget->property(keptProperty).toBool();
}

// Takes everything out of a layout; widgets go at the next turn of the event
// loop, so a button may remove the section it sits in. Kept controls, also
// those inside a widget that goes, move to the shelf instead.
void clearLayout(QLayout *layout, QWidget *shelf)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (isKept(widget)) {
                widget->setParent(shelf);
            } else {
                for (QWidget *inner : widget->findChildren<QWidget *>())
                    if (isKept(inner))
                        inner->setParent(shelf);
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner, shelf);
        }
        delete item;
    }
}

QWidget *stackWidget(QWidget *parent, int spacing, QMargins margins = {})
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return widget;
}

QVBoxLayout *layoutOf(QWidget *widget)
{
    return static_cast<QVBoxLayout *>(widget->layout());
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}


// Everything of a list that its sections show.
QString listKey(const ComparisonList &list)
{
    return list.id.toString() + u'|' + list.name + u'|' + list.tickers.join(u',') + u'|' + list.benchmark + u'|'
           + rawValue(list.preset) + u'|' + list.scenario.value_or(QString()) + u'|'
           + list.rangeStart.value_or(QString()) + u'|' + list.rangeEnd.value_or(QString());
}

} // namespace

ComparisonView::ComparisonView(Store &store, QWidget *parent) : ComparisonView(store, Services{}, parent) {}

ComparisonView::ComparisonView(Store &store, Services services, QWidget *parent)
    : QWidget(parent),
      m_store(store),
      m_defaults(services.defaults ? *services.defaults : Defaults::shared()),
      m_tips(services.tips ? *services.tips : Tips::shared()),
      m_flags(services.flags ? *services.flags : FeatureFlags::shared()),
      m_automationEnvironment(std::move(services.automation)),
      m_focus(new ChartFocus(this)),
      m_scroll(new QScrollArea(this)),
      m_page(new BackdropGradient),
      m_toolbar(new QWidget),
      m_scrollAnimation(new QVariantAnimation(this)),
      m_pinnedAnimation(new QVariantAnimation(this)),
      m_scrollIdle(new QTimer(this))
{
    setObjectName(QStringLiteral("ComparisonView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_page);
    m_page->setObjectName(QStringLiteral("comparisonPage"));
    m_page->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    auto *stack = new QVBoxLayout(m_page);
    stack->setContentsMargins(28, 8, 28, 32);
    stack->setSpacing(16);
    m_header = stackWidget(m_page, 4);
    m_inputGroup = stackWidget(m_page, 8);
    m_legend = stackWidget(m_page, 0);
    m_periodBlock = stackWidget(m_page, 0);
    m_periodBlock->setObjectName(QStringLiteral("periods"));
    m_content = stackWidget(m_page, 16);
    for (QWidget *part : {m_header, m_inputGroup, m_legend, m_periodBlock, m_content})
        stack->addWidget(part);
    stack->addStretch();

    // The pinned copy of the presets floats over the top of the page.
    m_pinnedBar = new QWidget(this);
    m_pinnedBar->setObjectName(QStringLiteral("pinnedPeriodBar"));
    m_pinnedBar->setAutoFillBackground(true);
    auto *pinnedLayout = new QVBoxLayout(m_pinnedBar);
    pinnedLayout->setContentsMargins(0, 0, 0, 0);
    pinnedLayout->setSpacing(0);
    auto *pinnedBody = stackWidget(m_pinnedBar, 0, QMargins(28, 8, 28, 8));
    pinnedLayout->addWidget(pinnedBody);
    auto *divider = new QFrame(m_pinnedBar);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    pinnedLayout->addWidget(divider);
    auto *pinnedOpacity = new QGraphicsOpacityEffect(m_pinnedBar);
    m_pinnedBar->setGraphicsEffect(pinnedOpacity);
    m_pinnedBar->hide();
    m_shelf = new QWidget(this);
    m_shelf->hide();
    m_pinnedAnimation->setDuration(pinnedBarMs);
    m_pinnedAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_pinnedAnimation, &QVariantAnimation::valueChanged, this, [this, pinnedOpacity](const QVariant &value) {
        pinnedOpacity->setOpacity(value.toReal());
        placePinnedBar();
    });
    connect(m_pinnedAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_periodsPinned)
            m_pinnedBar->hide();
    m_shelf = new QWidget(this);
    m_shelf->hide();
    });

    auto *presets = new PresetsBar(m_store, m_periodBlock);
    m_periodBlock->layout()->addWidget(presets);
    new TipPulse(Tip::periods, 20, m_tips, presets, m_page);
    new TipAnchor(Tip::periods, VerticalEdge::bottom, 60, m_tips, presets, m_page);
    pinnedBody->layout()->addWidget(new PresetsBar(m_store, pinnedBody));

    m_toolbar->setObjectName(QStringLiteral("pageToolbar"));
    auto *toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_refresh = keep(new RefreshButton(m_store, m_toolbar));
    toolbarLayout->addWidget(m_refresh);

    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    // Scrolling drops the hover; it counts as over once the page rests a moment.
    m_scrollIdle->setSingleShot(true);
    m_scrollIdle->setInterval(150);
    connect(m_scrollIdle, &QTimer::timeout, this, [this] { m_focus->setScrolling(false); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_focus->setScrolling(true);
        m_scrollIdle->start();
        updatePinned();
    });

    connect(&m_store, &Store::selectionChanged, this, &ComparisonView::selectionChanged);
    for (auto signal : {&Store::listsChanged, &Store::catalogChanged, &Store::viewPeriodsChanged,
                        &Store::comparisonChanged, &Store::isLoadingChanged, &Store::loadErrorChanged,
                        &Store::logScaleChanged})
        connect(&m_store, signal, this, &ComparisonView::render);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == RankingsTabs::defaultsKey)
            render();
    });
    connect(&m_flags, &FeatureFlags::switchesChanged, this, &ComparisonView::render);

    handleSelection();
    render();
}

ComparisonView::~ComparisonView()
{
    // The focus outlives no page: its write-back must not run during teardown.
    m_focus->setOnPinnedChange({});
    delete m_toolbar;
}

template <class T>
T *ComparisonView::keep(T *widget)
{
    widget->setProperty(keptProperty, true);
    return widget;
}

RankingsTab ComparisonView::rankingsTab() const
{
    return RankingsTabs::stored(m_defaults);
}

void ComparisonView::setRankingsTab(RankingsTab tab)
{
    if (tab != rankingsTab() || !m_defaults.contains(RankingsTabs::defaultsKey))
        RankingsTabs::store(m_defaults, tab);
}

QWidget *ComparisonView::section(PageSection target) const
{
    switch (target) {
    case PageSection::periods:
        return m_periodBlock;
    case PageSection::chart:
        return m_chartSection;
    case PageSection::rankings:
    case PageSection::multiPeriod:
        return m_rankingsSection;
    }
    return nullptr;
}

bool ComparisonView::featureOn(Feature feature) const
{
    return m_flags.isEnabled(feature);
}

bool ComparisonView::relatedTickersOn() const
{
    return featureOn(Feature::relatedTickers);
}

// --- Selection -------------------------------------------------------------

void ComparisonView::selectionChanged()
{
    handleSelection();
    render();
}

void ComparisonView::handleSelection()
{
    const std::optional<SidebarItem> &selection = m_store.selection();
    if (!selection || !m_store.list(*selection))
        return;
    // Reset and restore without a write-back, so that neither list's stored
    // pins change on the way.
    m_focus->setOnPinnedChange({});
    m_focus->reset();
    const QString key = selection->key();
    m_focus->setPinned(m_store.highlights().value(key));
    QPointer<Store> store(&m_store);
    m_focus->setOnPinnedChange([store, key](const QSet<QString> &pins) {
        if (store)
            store->setHighlights(key, pins);
    });
}

// --- Rendering ---------------------------------------------------------------

void ComparisonView::render()
{
    const std::optional<SidebarItem> &selection = m_store.selection();
    m_list = selection ? m_store.list(*selection) : std::nullopt;
    if (!m_list) {
        m_scroll->hide();
        m_pinnedBar->hide();
    m_shelf = new QWidget(this);
    m_shelf->hide();
        setPeriodsPinned(false);
        for (QString *key : {&m_headerKey, &m_inputKey, &m_contentKey})
            key->clear();
        for (QWidget *part : {m_header, m_inputGroup, m_legend, m_content})
            clearLayout(part->layout(), m_shelf);
        renderToolbar();
        m_state = PageState::nothing;
        return;
    }
    m_scroll->show();
    m_access = m_store.currentAccess();
    m_state = pageState(*m_list, m_store);
    renderHeader();
    renderInputGroup();
    renderLegend();
    placePinnedBar();
    renderContent();
    renderToolbar();
    maybeStartAutomation();
    QTimer::singleShot(0, this, &ComparisonView::updatePinned);
}

void ComparisonView::renderHeader()
{
    const ComparisonList &list = *m_list;
    const std::optional<SidebarItem> &selection = m_store.selection();
    const bool ownList = selection && selection->isList();
    const bool featured = m_access == ListAccess::featured;
    const std::optional<FeaturedCatalog::Collection> collection =
        featured ? m_store.currentFeatured() : std::nullopt;
    const std::optional<Comparison> &comparison = m_store.comparison();
    const bool jumps = comparison && !list.tickers.isEmpty();
    const bool widgets = featureOn(Feature::floatingWidget);

    const QString key = listKey(list) + QString::number(int(m_access)) + QString::number(ownList)
                        + (jumps ? QString::number(comparison->tickerCount()) : QStringLiteral("-"))
                        + QString::number(widgets) + (collection ? collection->emoji.value_or(QString()) + u'|'
                                                                       + collection->description.value_or(QString())
                                                                 : QString());
    QProgressBar *spinner = m_header->findChild<QProgressBar *>(QStringLiteral("loadingSpinner"));
    if (key == m_headerKey && spinner) {
        spinner->setVisible(m_store.isLoading());
        return;
    }
    m_headerKey = key;
    QVBoxLayout *rows = layoutOf(m_header);
    clearLayout(rows, m_shelf);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    if (collection && collection->emoji) {
        QLabel *emoji = plainLabel(*collection->emoji, m_header);
        emoji->setFont(systemFont(font(), 24, QFont::Normal));
        titleRow->addWidget(emoji);
    }
    if (ownList) {
        if (!m_title)
            m_title = keep(new ListTitle(m_store, m_access == ListAccess::editable, m_header));
        m_title->setEditable(m_access == ListAccess::editable);
        titleRow->addWidget(m_title);
        titleRow->addWidget(new ListActionsButton(m_store, list, 16, std::nullopt, m_header));
    } else {
        QLabel *title = plainLabel(list.name, m_header);
        title->setObjectName(QStringLiteral("pageTitle"));
        title->setFont(systemFont(font(), 28, QFont::Bold));
        title->setToolTip(list.name.toHtmlEscaped());
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titleRow->addWidget(title, 1);
    }
    titleRow->addStretch();

    spinner = new QProgressBar(m_header);
    spinner->setObjectName(QStringLiteral("loadingSpinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 8);
    spinner->setVisible(m_store.isLoading());
    titleRow->addWidget(spinner);

    if (jumps) {
        SectionJumpBar *bar = jumpBar(widgets);
        bar->setRankings(int(comparison->tickerCount()));
        titleRow->addWidget(bar);
    }
    if (featured) {
        titleRow->addWidget(new HelpButton(m_store, HelpTopic::curatedLists, 16, m_header));
        auto *save = new QPushButton(QStringLiteral("Save as My List"), m_header);
        save->setObjectName(QStringLiteral("saveAsMyList"));
        save->setAutoDefault(false);
        save->setToolTip(QStringLiteral("Copy this curated list into My Lists so you can edit it"));
        QPalette tint = save->palette();
        tint.setColor(QPalette::Button, Palette::brand());
        tint.setColor(QPalette::ButtonText, Qt::white);
        save->setPalette(tint);
        connect(save, &QPushButton::clicked, this, [this] { m_store.saveFeaturedAsList(); });
        titleRow->addWidget(save);
    }
    rows->addLayout(titleRow);

    if (collection && collection->description) {
        QLabel *description = plainLabel(*collection->description, m_header);
        description->setObjectName(QStringLiteral("pageDescription"));
        description->setWordWrap(true);
        description->setForegroundRole(QPalette::PlaceholderText);
        description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
        rows->addWidget(description);
    }
}

SectionJumpBar *ComparisonView::jumpBar(bool openWidget)
{
    // Its Widget item is there or not from the start.
    if (m_jumpBar && m_jumpBarOpensWidget == openWidget)
        return m_jumpBar;
    delete m_jumpBar;
    std::function<void()> open;
    if (openWidget)
        open = [this] {
            if (m_store.selection())
                emit openWidgetRequested(*m_store.selection());
        };
    const auto go = [this](SectionJumpBar::Section target) {
        switch (target) {
        case SectionJumpBar::Section::chart:
            return jump(PageSection::chart);
        case SectionJumpBar::Section::rankings:
            return jump(PageSection::rankings);
        case SectionJumpBar::Section::multiPeriod:
            return jump(PageSection::multiPeriod);
        }
    };
    m_jumpBar = keep(new SectionJumpBar(0, go, open, m_shelf));
    m_jumpBarOpensWidget = openWidget;
    return m_jumpBar;
}

void ComparisonView::renderInputGroup()
{
    const bool editable = m_access == ListAccess::editable;
    const bool related = editable && relatedTickersOn();
    // The field is built once and keeps what the user is typing; curated
    // lists show it without the field.
    if (!m_input) {
        m_input = keep(new TickerInput(m_store, TickerInput::queryFromEnvironment(), m_inputGroup));
        new TipAnchor(Tip::starterTickers, VerticalEdge::bottom, 24, m_tips, m_input, m_page);
    }
    m_input->setEditable(editable);
    // Nothing of the group shows on a curated list; it would leave a gap.
    m_inputGroup->setVisible(editable);
    // The related bar is built once per list.
    const QString key = related ? m_list->id.toString() : QStringLiteral("-");
    if (key == m_inputKey) {
        // The bar follows edits of its list itself.
        if (m_relatedBar)
            m_relatedBar->setList(*m_list);
        return;
    }
    m_inputKey = key;
    QVBoxLayout *layout = layoutOf(m_inputGroup);
    clearLayout(layout, m_shelf);
    if (related) {
        auto *bar = new RelatedTickersBar(m_store, m_tips, *m_list, m_inputGroup);
        m_relatedBar = bar;
        layout->addWidget(bar);
        new TipPulse(Tip::relatedTickers, 12, m_tips, bar, m_page);
        new TipAnchor(Tip::relatedTickers, VerticalEdge::top, 24, m_tips, bar, m_page);
    }
    layout->addWidget(m_input);
}

void ComparisonView::renderLegend()
{
    // The legend follows the store itself: it is built and placed once.
    if (!m_tickerLegend)
        m_tickerLegend = keep(new TickerLegend(m_store, *m_focus, m_legend));
    if (m_legend->layout()->indexOf(m_tickerLegend) < 0)
        m_legend->layout()->addWidget(m_tickerLegend);
    m_legend->setVisible(!m_list->tickers.isEmpty());
}

void ComparisonView::renderContent()
{
    const ComparisonList &list = *m_list;
    const std::optional<Comparison> &comparison = m_store.comparison();
    QString key = listKey(list) + QString::number(int(m_state)) + QString::number(int(m_access));
    switch (m_state) {
    case PageState::loadFailed:
        key += m_store.loadError().value_or(QString());
        break;
    case PageState::loaded:
        key += comparison->id.toString() + u'|' + m_store.loadError().value_or(QString()) + u'|'
               + rawValue(rankingsTab()) + QString::number(m_store.logScale())
               + QString::number(featureOn(Feature::highlightZoom));
        break;
    default:
        break;
    }
    if (key == m_contentKey) {
        updateDimming();
        return;
    }
    m_contentKey = key;
    QVBoxLayout *layout = layoutOf(m_content);
    // The chart card lives as long as its list is shown loaded: a reload
    // replaces the chart in it, and a new list gets a new card.
    if (m_chartCard && m_state == PageState::loaded && m_chartCardList == list.id)
        m_chartCard->setParent(nullptr);
    else
        m_chartCard.clear();
    clearLayout(layout, m_shelf);
    m_content->setVisible(m_state != PageState::nothing);

    switch (m_state) {
    case PageState::emptyList:
        if (m_access == ListAccess::editable)
            layout->addWidget(new EmptyStateView(QStringLiteral("chart.xyaxis.line"),
                                                 QStringLiteral("Add tickers to start comparing"), emptyListHint()));
        else
            layout->addWidget(
                new EmptyStateView(QStringLiteral("chart.xyaxis.line"), QStringLiteral("This list is empty")));
        break;
    case PageState::loading:
        layout->addWidget(new LoadingPlaceholder(int(loadingCount(list))));
        break;
    case PageState::loadFailed:
        layout->addWidget(new EmptyStateView(QStringLiteral("wifi.exclamationmark"),
                                             QStringLiteral("Couldn't load prices"), *m_store.loadError(),
                                             QStringLiteral("Try Again"), [this] { m_store.refresh(true); }));
        break;
    case PageState::loaded:
        renderLoaded(layout);
        break;
    case PageState::nothing:
        break;
    }
    updateDimming();
}

void ComparisonView::updateDimming()
{
    if (!m_chartCard)
        return;
    auto *dim = static_cast<QGraphicsOpacityEffect *>(m_chartCard->graphicsEffect());
    auto *fade = m_chartCard->findChild<QVariantAnimation *>(QStringLiteral("dimming"));
    const qreal target = m_store.isLoading() ? 0.55 : 1.0;
    if (!dim || !fade || qFuzzyCompare(fade->endValue().toReal(), target))
        return;
    fade->stop();
    fade->setStartValue(dim->opacity());
    fade->setEndValue(target);
    fade->start();
}

void ComparisonView::renderLoaded(QVBoxLayout *layout)
{
    const Comparison &comparison = *m_store.comparison();

    if (const std::optional<QString> &error = m_store.loadError())
        layout->addWidget(new Banner(QStringLiteral("Couldn't refresh: ") + *error, [this] { m_store.refresh(true); }));
    else if (!comparison.skipped.isEmpty())
        layout->addWidget(new Banner(QStringLiteral("No price data for ") + comparison.skipped.join(QStringLiteral(", "))));
    // Hides itself without late starters.
    if (!m_lateStarters)
        m_lateStarters = keep(new LateStarterNote(m_store, m_shelf));
    layout->addWidget(m_lateStarters);
    if (!m_summary)
        m_summary = keep(new SummaryStrip(m_store, m_shelf));
    layout->addWidget(m_summary);

    QWidget *chart = stackWidget(nullptr, 10, QMargins(0, 4, 0, 0));
    chart->setObjectName(QStringLiteral("chart"));
    if (!m_periodBar)
        m_periodBar = keep(new PeriodBar(m_store, *m_focus, [this] { findPeriods(); }, &m_flags, m_shelf));
    chart->layout()->addWidget(m_periodBar);
    chart->layout()->addWidget(chartCard());
    m_chartSection = chart;
    layout->addWidget(chart);

    layout->addWidget(rankingsSection());
}

QWidget *ComparisonView::chartCard()
{
    const ComparisonList &list = *m_list;
    const Comparison &comparison = *m_store.comparison();
    auto *chart = new ComparisonChartSlot(comparison, list, comparison.interval == QLatin1String("15min"),
                                          m_store.logScale(), featureOn(Feature::highlightZoom));
    if (m_chartCard && m_chartHolder) {
        clearLayout(m_chartHolder->layout(), m_shelf);
        m_chartHolder->layout()->addWidget(chart);
        return m_chartCard;
    }
    m_chartHolder = stackWidget(nullptr, 0, QMargins(0, 6, 0, 0));
    m_chartHolder->layout()->addWidget(chart);
    auto *card = new Card(16, m_chartHolder);
    card->setObjectName(QStringLiteral("chartCard"));
    // The focused ticker's card floats over the whole chart card.
    if (!m_focusedCard)
        m_focusedCard = keep(new FocusedTickerCard(m_store, *m_focus, m_shelf));
    m_focusedCard->setParent(card);
    m_focusedCard->show();
    m_focusedCard->raise();
    card->installEventFilter(this);
    const int visible = m_scroll->viewport()->height();
    card->setFixedHeight(std::max(qRound(0.6 * visible), 360));

    auto *dim = new QGraphicsOpacityEffect(card);
    dim->setOpacity(m_store.isLoading() ? 0.55 : 1.0);
    card->setGraphicsEffect(dim);
    auto *fade = new QVariantAnimation(card);
    fade->setObjectName(QStringLiteral("dimming"));
    fade->setDuration(200);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(dim->opacity());
    fade->setEndValue(dim->opacity());
    connect(fade, &QVariantAnimation::valueChanged, dim, [dim](const QVariant &value) { dim->setOpacity(value.toReal()); });
    m_chartCard = card;
    m_chartCardList = list.id;
    return card;
}

QWidget *ComparisonView::rankingsSection()
{
    const ComparisonList &list = *m_list;
    const Comparison &comparison = *m_store.comparison();
    const bool multi = rankingsTab() == RankingsTab::multiPeriod;

    QWidget *rankings = stackWidget(nullptr, 10, QMargins(0, 12, 0, 0));
    rankings->setObjectName(QStringLiteral("rankings"));
    QVBoxLayout *rows = layoutOf(rankings);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel *title = plainLabel(QStringLiteral("Rankings"), rankings);
    title->setFont(systemFont(font(), 17, QFont::Bold));
    heading->addWidget(title, 0, Qt::AlignBaseline);
    heading->addWidget(new HelpButton(m_store, multi ? HelpTopic::multiPeriod : HelpTopic::rankings, 13, rankings));
    const qsizetype count = comparison.tickerCount();
    QLabel *subtitle = plainLabel(
        multi ? QStringLiteral("%1 tickers · return over each period, coloured by rank").arg(count)
              : QStringLiteral("%1 tickers · %2").arg(count).arg(Store::periodOf(list).label()),
        rankings);
    subtitle->setObjectName(QStringLiteral("rankingsSubtitle"));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    heading->addWidget(subtitle, 0, Qt::AlignBaseline);
    heading->addStretch();
    QLabel *hint = plainLabel(QStringLiteral("Click a row to highlight it on the chart"), rankings);
    hint->setFont(systemFont(font(), 12.5, QFont::Medium));
    heading->addWidget(hint);
    rows->addLayout(heading);

    auto *tabs = new QHBoxLayout;
    if (!m_rankingsTabs)
        m_rankingsTabs = keep(new RankingsTabs(m_defaults, m_shelf));
    tabs->addWidget(m_rankingsTabs);
    tabs->addStretch();
    if (multi)
        tabs->addWidget(new MultiPeriodMenuSlot(rankings));
    rows->addLayout(tabs);

    if (!multi && !m_rankingTable)
        m_rankingTable = keep(new HorizontalScroller(new RankingTable(m_store, *m_focus, m_flags), m_shelf));
    QWidget *table = multi ? static_cast<QWidget *>(new MultiPeriodGridSlot(comparison)) : m_rankingTable.data();
    rows->addWidget(new Card(0, table, rankings));
    m_rankingsSection = rankings;
    return rankings;
}

void ComparisonView::renderToolbar()
{
    const std::optional<QUrl> url = m_list ? m_store.webURL(*m_list) : std::nullopt;
    const QString key = m_list ? QStringLiteral("list|") + url.value_or(QUrl()).toString() : QString();
    if (key == m_toolbarKey)
        return;
    m_toolbarKey = key;
    clearLayout(m_toolbar->layout(), m_shelf);
    if (m_list) {
        m_toolbar->layout()->addWidget(m_refresh);
        if (url) {
            auto *web = new QPushButton(QStringLiteral("Open on ") + url->host(), m_toolbar);
            web->setObjectName(QStringLiteral("openOnWeb"));
            web->setAutoDefault(false);
            web->setToolTip(QStringLiteral("Open this list in the full Kestrelview web workspace"));
            connect(web, &QPushButton::clicked, this, [this] {
                // The address of the list as it is now.
                if (m_list)
                    if (const std::optional<QUrl> now = m_store.webURL(*m_list))
                        QDesktopServices::openUrl(*now);
            });
            m_toolbar->layout()->addWidget(web);
        }
    }
    emit toolbarChanged();
}

// --- Scrolling ---------------------------------------------------------------

void ComparisonView::scrollTo(int value)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(std::clamp(value, bar->minimum(), bar->maximum()));
    m_scrollAnimation->start();
}

void ComparisonView::jump(PageSection target)
{
    if (target == PageSection::rankings)
        setRankingsTab(RankingsTab::metrics);
    else if (target == PageSection::multiPeriod)
        setRankingsTab(RankingsTab::multiPeriod);
    // After the layout has taken in a changed tab.
    QTimer::singleShot(0, this, [this, target] {
        m_page->layout()->activate();
        if (QWidget *widget = section(target))
            scrollTo(widget->mapTo(m_page, QPoint(0, 0)).y());
    });
}

void ComparisonView::findPeriods()
{
    const int top = m_periodBlock->mapTo(m_page, QPoint(0, 0)).y();
    scrollTo(top + m_periodBlock->height() / 2 - m_scroll->viewport()->height() / 2);
    Tips *tips = &m_tips;
    QTimer::singleShot(periodsTipDelayMs, tips, [tips] { tips->show(Tip::periods, 8); });
}

void ComparisonView::updatePinned()
{
    if (!m_list || !m_scroll->isVisible()) {
        setPeriodsPinned(false);
        return;
    }
    // Pinned once the block's top edge has passed above the visible top.
    setPeriodsPinned(m_periodBlock->mapTo(m_scroll->viewport(), QPoint(0, 0)).y() < 0);
}

void ComparisonView::setPeriodsPinned(bool pinned)
{
    if (pinned == m_periodsPinned)
        return;
    m_periodsPinned = pinned;
    m_pinnedAnimation->stop();
    auto *opacity = static_cast<QGraphicsOpacityEffect *>(m_pinnedBar->graphicsEffect());
    m_pinnedAnimation->setStartValue(opacity->opacity());
    m_pinnedAnimation->setEndValue(pinned ? 1.0 : 0.0);
    if (pinned) {
        if (!m_pinnedBar->isVisible())
            opacity->setOpacity(0), m_pinnedAnimation->setStartValue(0.0);
        m_pinnedBar->show();
        m_pinnedBar->raise();
    }
    placePinnedBar();
    m_pinnedAnimation->start();
    emit periodsPinnedChanged(pinned);
}

void ComparisonView::placePinnedBar()
{
    const QRect viewport(m_scroll->viewport()->mapTo(this, QPoint(0, 0)), m_scroll->viewport()->size());
    // The presets wrap onto more rows as the width runs short.
    const int height = m_pinnedBar->hasHeightForWidth() ? m_pinnedBar->heightForWidth(viewport.width())
                                                        : m_pinnedBar->sizeHint().height();
    const auto *opacity = static_cast<QGraphicsOpacityEffect *>(m_pinnedBar->graphicsEffect());
    // Moves in from the top edge as it fades in.
    const int offset = -qRound(height * (1.0 - opacity->opacity()));
    m_pinnedBar->setGeometry(viewport.x(), viewport.y() + offset, viewport.width(), height);
}

void ComparisonView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    maybeStartAutomation();
    QTimer::singleShot(0, this, &ComparisonView::updatePinned);
}

void ComparisonView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePinnedBar();
}

bool ComparisonView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chartCard.data() && event->type() == QEvent::Resize && m_focusedCard
        && m_focusedCard->parentWidget() == m_chartCard)
        m_focusedCard->setGeometry(m_chartCard->rect());
    if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updatePinned();
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        placePinnedBar();
        if (m_chartCard)
            m_chartCard->setFixedHeight(std::max(qRound(0.6 * m_scroll->viewport()->height()), 360));
    }
    return QWidget::eventFilter(watched, event);
}

void ComparisonView::maybeStartAutomation()
{
    if (m_automationStarted || !m_list || !isVisible() || !m_automationEnvironment.any())
        return;
    m_automationStarted = true;
    auto *automation = new PageAutomation(m_automationEnvironment, *m_focus, m_store, m_tips, this);
    connect(automation, &PageAutomation::finished, automation, &QObject::deleteLater);
    automation->start();
}

} // namespace kv
