#include "ui/page/ComparisonView.h"
#include "model/KeptWidths.h"

#include "model/ChartFocus.h"
#include "model/ListPeriod.h"
#include "model/Palette.h"
#include "store/Defaults.h"
#include "store/Store.h"
#include "store/Tips.h"
#include "ui/chart/ChartLayers.h"
#include "ui/chart/ComparisonChart.h"
#include "ui/chart/LegendView.h"
#include "ui/common/Easing.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Emoji.h"
#include "ui/common/HelpButton.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/ListActions.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/PicturedScrollBar.h"
#include "ui/common/RingedButton.h"
#include "ui/common/Spinner.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/SystemFont.h"
#include "ui/common/TextContrast.h"
#include "ui/common/TipAnchor.h"
#include "ui/common/UsageHint.h"
#include "ui/common/VisualTabOrder.h"
#include "ui/page/EmptyStateView.h"
#include "ui/page/FocusedTickerCard.h"
#include "ui/page/LateStarterNote.h"
#include "ui/page/ListTitle.h"
#include "ui/page/PageBlocks.h"
#include "ui/page/PeriodBar.h"
#include "ui/page/PresetsBar.h"
#include "ui/page/RefreshButton.h"
#include "ui/page/RelatedTickersBar.h"
#include "ui/page/SummaryStrip.h"
#include "ui/page/TickerInput.h"
#include "ui/rankings/MultiPeriodGrid.h"
#include "ui/rankings/RankedLinesCanvas.h"
#include "ui/rankings/RankingTable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kv {

namespace {

QWidget *stackWidget(QWidget *parent, int spacing, QMargins margins = {})
{
    auto *widget = new QWidget(parent);
    // It paints nothing itself: when it grows, only the new area needs
    // painting, not every section inside it.
    widget->setAttribute(Qt::WA_StaticContents);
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

// Removes and deletes what a layout holds; widgets go at the next turn of
// the event loop, so a button may remove the block it sits in.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// A full-width line of one pixel, the primary colour at the page's hairline
// opacity, read when painting.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("hairline"));
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), style::primary(this, 0.1)); }
};

// The prominent button of the curated header: its symbol and title in white
// on a brand-filled rounded plate, lighter under the pointer, darker while
// pressed; the focus ring goes around the plate.
class ProminentButton : public QPushButton {
public:
    ProminentButton(const QString &title, QString symbol, QWidget *parent)
        : QPushButton(title, parent), m_symbol(std::move(symbol))
    {
        setAutoDefault(false);
        setFont(systemFont(font(), 13, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        clickOnReturn(this);
        trackKeyboardFocus(this);
    }

    QSize sizeHint() const override
    {
        const qreal title = keptAdvance(font(), text());
        return QSize(qCeil(2 * ring + padding + symbolSize + gap + title + padding), plateHeight + 2 * ring);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    static constexpr int ring = 3;  // room for the focus ring outside the plate
    static constexpr int plateHeight = 26;
    static constexpr qreal padding = 10;
    static constexpr qreal symbolSize = 14;
    static constexpr qreal gap = 6;
    static constexpr qreal radius = 7;

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF plate = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
        QColor fill = Palette::brand();
        if (isDown())
            fill = fill.darker(115);
        else if (underMouse())
            fill = fill.lighter(110);
        style::roundedRect(p, plate, radius, fill, QColor(255, 255, 255, 40));
        const QRectF mark(plate.left() + padding, plate.center().y() - symbolSize / 2, symbolSize, symbolSize);
        Symbol::paint(p, m_symbol, mark, Qt::white);
        p.setFont(font());
        p.setPen(Qt::white);
        p.drawText(plate.adjusted(padding + symbolSize + gap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasKeyboardFocus(*this))
            style::focusRing(p, QRectF(rect()), radius + ring);
    }

private:
    QString m_symbol;
};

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
      m_backdrop(new BackdropGradient(this)),
      m_page(new QWidget),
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
    // Only a holder of controls: no Tab stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new PicturedScrollBar(Qt::Vertical, m_scroll));
    m_scroll->setWidget(m_page);
    // The backdrop stays put behind the page as it scrolls.
    m_backdrop->lower();
    m_scroll->viewport()->setAutoFillBackground(false);
    m_page->setAutoFillBackground(false);
    m_page->setAttribute(Qt::WA_StaticContents);
    m_page->setObjectName(QStringLiteral("comparisonPage"));
    m_page->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    auto *stack = new QVBoxLayout(m_page);
    stack->setContentsMargins(28, 8, 28, 32);
    stack->setSpacing(16);
    m_header = stackWidget(m_page, 4);
    m_header->setObjectName(QStringLiteral("header"));
    m_inputGroup = stackWidget(m_page, 8);
    m_legend = stackWidget(m_page, 0);
    m_periodBlock = stackWidget(m_page, 0);
    m_periodBlock->setObjectName(QStringLiteral("periods"));
    m_content = stackWidget(m_page, 16);
    for (QWidget *part : {m_header, m_inputGroup, m_legend, m_periodBlock, m_content})
        stack->addWidget(part);
    // Space left over goes below the page, never into a section.
    stack->addStretch(1);

    // The pinned copy of the presets floats over the top of the page.
    m_pinnedBar = new QWidget(this);
    m_pinnedBar->setObjectName(QStringLiteral("pinnedPeriodBar"));
    m_pinnedBar->setAutoFillBackground(true);
    auto *pinnedLayout = new QVBoxLayout(m_pinnedBar);
    pinnedLayout->setContentsMargins(0, 0, 0, 0);
    pinnedLayout->setSpacing(0);
    auto *pinnedBody = stackWidget(m_pinnedBar, 0, QMargins(28, 8, 28, 8));
    pinnedLayout->addWidget(pinnedBody);
    pinnedLayout->addWidget(new Hairline(m_pinnedBar));
    m_pinnedOpacity = new QGraphicsOpacityEffect(m_pinnedBar);
    m_pinnedBar->setGraphicsEffect(m_pinnedOpacity);
    m_pinnedBar->hide();
    m_pinnedAnimation->setDuration(pinnedBarMs);
    m_pinnedAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_pinnedAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pinnedOpacity->setOpacity(value.toReal());
        // Fully shown the bar paints straight to the window: through the
        // effect it would be pictured off screen at every scroll step.
        m_pinnedOpacity->setEnabled(value.toReal() < 1);
        placePinnedBar();
    });
    connect(m_pinnedAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_periodsPinned)
            m_pinnedBar->hide();
    });

    buildHeader();

    // The input group: the field is built once and keeps what the user is
    // typing; the related bar comes with the first list that offers it.
    m_input = new TickerInput(m_store, TickerInput::queryFromEnvironment(), m_inputGroup);
    new TipAnchor(Tip::starterTickers, VerticalEdge::bottom, 24, m_tips, m_input, m_page);
    m_inputGroup->layout()->addWidget(m_input);

    m_legendView = new TickerLegend(m_store, *m_focus, m_legend);
    m_legend->layout()->addWidget(m_legendView);

    auto *presets = new PresetsBar(m_store, m_periodBlock);
    m_periodBlock->layout()->addWidget(presets);
    new TipPulse(Tip::periods, 20, m_tips, presets, m_page);
    new TipAnchor(Tip::periods, VerticalEdge::bottom, 60, m_tips, presets, m_page);
    pinnedBody->layout()->addWidget(new PresetsBar(m_store, pinnedBody));
    // The copy is for the pointer: Tab reaches the presets once, in the page,
    // which scrolls them back into view.
    for (QWidget *control : pinnedBody->findChildren<QWidget *>())
        control->setFocusPolicy(Qt::NoFocus);

    buildContent();

    m_toolbar->setObjectName(QStringLiteral("pageToolbar"));
    auto *toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->setSpacing(6);
    m_refresh = new RefreshButton(m_store, m_toolbar);
    m_refresh->setFlat(true);
    toolbarLayout->addWidget(m_refresh);
    m_web = new RingedButton(m_toolbar);
    m_web->setObjectName(QStringLiteral("openOnWeb"));
    m_web->setAutoDefault(false);
    m_web->setFlat(true);
    m_web->setIcon(Symbol::icon(u"safari", Palette::brand(), 16));
    m_web->setToolTip(QStringLiteral("Open this list in the full Kestrelview web workspace"));
    connect(m_web, &QPushButton::clicked, this, [this] {
        // The address of the list as it is now.
        if (m_list)
            if (const std::optional<QUrl> now = m_store.webURL(*m_list))
                QDesktopServices::openUrl(*now);
    });
    toolbarLayout->addWidget(m_web);

    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(easeInOut());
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
    connect(&m_store, &Store::listsChanged, this, &ComparisonView::listsChanged);
    for (auto signal : {&Store::catalogChanged, &Store::viewPeriodsChanged, &Store::comparisonChanged,
                        &Store::isLoadingChanged, &Store::loadErrorChanged})
        connect(&m_store, signal, this, &ComparisonView::render);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == RankingsTabs::defaultsKey)
            renderRankings();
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

// --- Building ------------------------------------------------------------------

void ComparisonView::buildHeader()
{
    m_titleRow = new QWidget(m_header);
    m_titleRow->setObjectName(QStringLiteral("titleRow"));
    auto *row = new QHBoxLayout(m_titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_emoji = plainLabel(QString(), m_titleRow);
    m_emoji->setFont(systemFont(font(), 24, QFont::Normal));
    row->addWidget(m_emoji);

    m_title = new ListTitle(m_store, true, m_titleRow);
    row->addWidget(m_title);
    m_actions = new ListActionsButton(m_store, ComparisonList{}, 16, std::nullopt, m_titleRow);
    row->addWidget(m_actions);

    m_fixedTitle = new ElidedLabel(QString(), systemFont(font(), 28, QFont::Bold),
                                   [](const QPalette &p) { return p.color(QPalette::WindowText); }, m_titleRow);
    m_fixedTitle->setObjectName(QStringLiteral("pageTitle"));
    row->addWidget(m_fixedTitle);
    row->addStretch(1);

    m_spinner = new Spinner(16, m_titleRow);
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    // Hidden, it takes no room from the title; the jump bar at the trailing
    // end does not move when it comes.
    row->addWidget(m_spinner);

    updateJumpBar();

    m_curatedHelp = new HelpButton(m_store, HelpTopic::curatedLists, 13, m_titleRow);
    row->addWidget(m_curatedHelp);
    m_save = new ProminentButton(QStringLiteral("Save as My List"), QStringLiteral("square.and.arrow.down"), m_titleRow);
    m_save->setObjectName(QStringLiteral("saveAsMyList"));
    m_save->setToolTip(QStringLiteral("Copy this curated list into My Lists so you can edit it"));
    connect(m_save, &QPushButton::clicked, this, [this] { m_store.saveFeaturedAsList(); });
    row->addWidget(m_save);

    // The row is as tall as its tallest possible content in every state, so
    // the page below does not move as parts come and go.
    int tallest = 0;
    for (QWidget *part : std::initializer_list<QWidget *>{m_emoji, m_title, m_actions, m_fixedTitle, m_spinner,
                                                          m_jumpBar, m_curatedHelp, m_save})
        tallest = std::max(tallest, part->sizeHint().height());
    m_titleRow->setMinimumHeight(tallest);
    layoutOf(m_header)->addWidget(m_titleRow);

    m_description = new ElidedLabel(QString(), font(),
                                    [](const QPalette &p) { return style::placeholder(p); }, m_header);
    m_description->setObjectName(QStringLiteral("pageDescription"));
    m_description->setMaxLines(2);
    layoutOf(m_header)->addWidget(m_description);
}

void ComparisonView::updateJumpBar()
{
    // Its Widget item is there or not from the start.
    const bool openWidget = featureOn(Feature::floatingWidget);
    if (m_jumpBar && m_jumpBarOpensWidget == openWidget)
        return;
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
    // Hidden (no comparison yet, no tickers), it takes no room from the title.
    auto *bar = new SectionJumpBar(0, go, open, m_titleRow);
    auto *row = static_cast<QHBoxLayout *>(m_titleRow->layout());
    if (m_jumpBar) {
        delete row->replaceWidget(m_jumpBar, bar);
        delete m_jumpBar;
    } else {
        row->addWidget(bar);
    }
    m_jumpBar = bar;
    m_jumpBarOpensWidget = openWidget;
}

QString ComparisonView::keptTitle(const QString &name)
{
    // The first word, and at least the first 12 characters.
    const qsizetype space = name.indexOf(u' ');
    const qsizetype kept = std::max<qsizetype>(space < 0 ? name.size() : space, 12);
    return kept >= name.size() ? name : name.left(kept).trimmed() + QChar(0x2026);
}

void ComparisonView::fitJumpBar()
{
    // The jump bar stays on one row while the title beside it keeps its
    // first word (and 12 characters); else it wraps its pills first.
    QLayout *row = m_titleRow->layout();
    row->invalidate();
    m_jumpBar->setMinimumWidth(0);
    m_jumpBar->setMaximumWidth(QWIDGETSIZE_MAX);
    if (!m_list || m_jumpBar->isHidden()) {
        m_jumpBar->setWrapping(false);
        return;
    }
    QWidget *title = m_title->isVisibleTo(m_titleRow) ? static_cast<QWidget *>(m_title) : m_fixedTitle;
    const QFont font = m_title->isVisibleTo(m_titleRow) ? m_title->title()->font() : m_fixedTitle->font();
    const int kept = qCeil(keptAdvance(font, keptTitle(m_list->name)));
    const int others = row->minimumSize().width() - title->minimumSizeHint().width() - m_jumpBar->minimumSizeHint().width();
    const QMargins page = m_page->layout()->contentsMargins();
    const int room = m_scroll->viewport()->width() - page.left() - page.right();
    const bool wrap = others + kept + m_jumpBar->sizeHint().width() > room;
    m_jumpBar->setWrapping(wrap);
    // Wrapped, the bar is no wider than what the title leaves it, so that
    // its pills go onto more rows rather than the title losing its word, and
    // no wider than those rows need, so that the title keeps the rest.
    if (!wrap)
        return;
    int barRoom = room - others - kept;
    // Beside a long title and the curated buttons the pills would stand one
    // a row: past two rows the title gives way, down to its least, so the
    // bar keeps as few rows as the width allows.
    const int fewest = std::max(2, m_jumpBar->rowsAt(room - others - title->minimumSizeHint().width()));
    if (m_jumpBar->rowsAt(barRoom) > fewest) {
        int least = barRoom, most = room - others - title->minimumSizeHint().width();
        while (least < most) {
            const int mid = least + (most - least) / 2;
            if (m_jumpBar->rowsAt(mid) <= fewest)
                most = mid;
            else
                least = mid + 1;
        }
        barRoom = least;
    }
    m_jumpBar->setFixedWidth(m_jumpBar->wrappedWidth(barRoom));
}

void ComparisonView::buildContent()
{
    m_stateBlock = stackWidget(m_content, 0);
    m_stateBlock->setObjectName(QStringLiteral("stateBlock"));
    m_content->layout()->addWidget(m_stateBlock);

    m_loadedBlock = stackWidget(m_content, 16);
    m_loadedBlock->setObjectName(QStringLiteral("loaded"));
    m_content->layout()->addWidget(m_loadedBlock);
    QVBoxLayout *loaded = layoutOf(m_loadedBlock);

    m_banner = new Banner(QString(), {}, m_loadedBlock);
    loaded->addWidget(m_banner);
    // Hides itself without late starters.
    m_lateStarters = new LateStarterNote(m_store, m_loadedBlock);
    loaded->addWidget(m_lateStarters);
    m_summary = new SummaryStrip(m_store, m_loadedBlock);
    loaded->addWidget(m_summary);

    m_chartSection = stackWidget(m_loadedBlock, 10, QMargins(0, 4, 0, 0));
    m_chartSection->setObjectName(QStringLiteral("chart"));
    m_periodBar = new PeriodBar(m_store, *m_focus, [this] { findPeriods(); }, &m_flags, m_chartSection);
    m_chartSection->layout()->addWidget(m_periodBar);
    QWidget *holder = stackWidget(nullptr, 0, QMargins(0, 6, 0, 0));
    auto *chart = new ComparisonChart(m_store, *m_focus, m_flags, holder);
    attachChartLayers(*chart, m_store);
    m_chart = chart;
    holder->layout()->addWidget(m_chart);
    m_chartCard = new Card(16, holder, m_chartSection);
    m_chartCard->setObjectName(QStringLiteral("chartCard"));
    // The focused ticker's card floats over the whole chart card.
    m_focusedCard = new FocusedTickerCard(m_store, *m_focus, m_chartCard);
    m_focusedCard->raise();
    m_chartCard->installEventFilter(this);
    m_dimFade = new QVariantAnimation(m_chartCard);
    m_dimFade->setObjectName(QStringLiteral("dimming"));
    m_dimFade->setDuration(200);
    m_dimFade->setEasingCurve(easeOut());
    m_dimFade->setStartValue(1.0);
    m_dimFade->setEndValue(1.0);
    connect(m_dimFade, &QVariantAnimation::valueChanged, m_chartCard,
            [this](const QVariant &value) { m_chartCard->setOpacity(value.toReal()); });
    m_chartSection->layout()->addWidget(m_chartCard);
    loaded->addWidget(m_chartSection);

    m_rankingsSection = buildRankingsSection();
    loaded->addWidget(m_rankingsSection);
}

QWidget *ComparisonView::buildRankingsSection()
{
    QWidget *rankings = stackWidget(m_loadedBlock, 10, QMargins(0, 12, 0, 0));
    rankings->setObjectName(QStringLiteral("rankings"));
    QVBoxLayout *rows = layoutOf(rankings);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    QLabel *title = plainLabel(QStringLiteral("Rankings"), rankings);
    title->setFont(systemFont(font(), 17, QFont::Bold));
    heading->addWidget(title, 0, Qt::AlignBaseline);
    m_rankingsHelp = new HelpButton(m_store, HelpTopic::rankings, 13, rankings);
    m_multiPeriodHelp = new HelpButton(m_store, HelpTopic::multiPeriod, 13, rankings);
    heading->addWidget(m_rankingsHelp);
    heading->addWidget(m_multiPeriodHelp);
    // Elided where the hint after it leaves too little room (the window's minimum).
    m_rankingsSubtitle = new ElidedLabel(QString(), systemFont(font(), 12),
                                         [](const QPalette &p) { return style::placeholder(p); }, rankings);
    m_rankingsSubtitle->setObjectName(QStringLiteral("rankingsSubtitle"));
    m_rankingsSubtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(m_rankingsSubtitle, 1, Qt::AlignBaseline);
    auto *hint = new UsageHint(QStringLiteral("Click a row to highlight it on the chart"),
                               QStringLiteral("cursorarrow.click"), 0, rankings);
    hint->setObjectName(QStringLiteral("rankingsHint"));
    heading->addWidget(hint);
    rows->addLayout(heading);

    auto *tabs = new QHBoxLayout;
    m_rankingsTabs = new RankingsTabs(m_defaults, rankings);
    tabs->addWidget(m_rankingsTabs);
    tabs->addStretch();
    m_multiPeriodMenu = new MultiPeriodMenu(m_defaults, rankings);
    tabs->addWidget(m_multiPeriodMenu);
    rows->addLayout(tabs);

    // Both views stay; the tab shows one of them in the same card.
    QWidget *tables = stackWidget(nullptr, 0);
    m_rankingTable = new HorizontalScroller(new RankingTable(m_store, *m_focus, m_flags), tables);
    m_multiPeriodGrid = new HorizontalScroller(new MultiPeriodGrid(m_store, *m_focus, m_defaults), tables);
    tables->layout()->addWidget(m_rankingTable);
    tables->layout()->addWidget(m_multiPeriodGrid);
    rows->addWidget(new Card(0, tables, rankings));
    return rankings;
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

void ComparisonView::listsChanged()
{
    // Opening a list stamps when it was opened, which the page does not show:
    // the whole page is not gone over again for that.
    const std::optional<SidebarItem> &selection = m_store.selection();
    const std::optional<ComparisonList> list = selection ? m_store.list(*selection) : std::nullopt;
    if (m_list && list && m_list->sameButAccess(*list) && m_access == m_store.currentAccess()) {
        m_list = list;
        return;
    }
    render();
}

void ComparisonView::render()
{
    const std::optional<SidebarItem> &selection = m_store.selection();
    m_list = selection ? m_store.list(*selection) : std::nullopt;
    if (!m_list) {
        m_scroll->hide();
        m_pinnedBar->hide();
        setPeriodsPinned(false);
        m_state = PageState::nothing;
        renderToolbar();
        return;
    }
    m_scroll->show();
    m_access = m_store.currentAccess();
    m_state = pageState(*m_list, m_store);
    renderHeader();
    renderInputGroup();
    m_legend->setVisible(!m_list->tickers.isEmpty());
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

    const bool emoji = collection && collection->emoji;
    // Where no font has the emoji, the fallback one, never an empty box.
    m_emoji->setText(emoji ? Emoji::displayed(*collection->emoji, m_emoji->font()) : QString());
    m_emoji->setVisible(emoji);
    m_title->setEditable(m_access == ListAccess::editable);
    m_title->setVisible(ownList);
    m_actions->setList(list);
    m_actions->setVisible(ownList);
    m_fixedTitle->setText(list.name);
    a11y::setRichToolTip(m_fixedTitle, style::plainTooltip(list.name));
    m_fixedTitle->setVisible(!ownList);
    m_spinner->setVisible(m_store.isLoading());
    updateJumpBar();
    m_jumpBar->setVisible(comparison && !list.tickers.isEmpty());
    if (comparison)
        m_jumpBar->setRankings(int(comparison->tickerCount()));
    fitJumpBar();
    m_curatedHelp->setVisible(featured);
    m_save->setVisible(featured);

    const bool description = collection && collection->description;
    m_description->setText(description ? *collection->description : QString());
    m_description->setVisible(description);
}

void ComparisonView::renderInputGroup()
{
    const bool editable = m_access == ListAccess::editable;
    m_input->setEditable(editable);
    // Nothing of the group shows on a curated list; it would leave a gap.
    m_inputGroup->setVisible(editable);
    const bool related = editable && featureOn(Feature::relatedTickers);
    if (related && !m_relatedBar) {
        m_relatedBar = new RelatedTickersBar(m_store, m_tips, *m_list, m_inputGroup);
        layoutOf(m_inputGroup)->insertWidget(0, m_relatedBar);
        new TipPulse(Tip::relatedTickers, 12, m_tips, m_relatedBar, m_page);
        // Above the bar there is only the header: the bubble goes below the
        // bar rather than cover the title row.
        auto *anchor = new TipAnchor(Tip::relatedTickers, VerticalEdge::top, 24, m_tips, m_relatedBar, m_page);
        anchor->setKeepClear(m_header);
        anchor->setNeverCover(m_input);
    }
    if (m_relatedBar) {
        // The bar follows edits of its list itself, and hides itself while
        // it has nothing to show or is not offered; back on an own list it
        // shows again even when its pills stay the same.
        m_relatedBar->setOffered(related);
        if (related)
            m_relatedBar->setList(*m_list);
    }
}

void ComparisonView::renderContent()
{
    m_content->setVisible(m_state != PageState::nothing);
    renderStateBlock();
    m_loadedBlock->setVisible(m_state == PageState::loaded);
    if (m_state == PageState::loaded)
        renderLoaded();
    updateDimming();
}

void ComparisonView::renderStateBlock()
{
    QString key = QString::number(int(m_state)) + u'|' + QString::number(int(m_access));
    if (m_state == PageState::loading)
        key += u'|' + QString::number(loadingCount(*m_list));
    if (m_state == PageState::loadFailed)
        key += u'|' + m_store.loadError().value_or(QString()) + u'|' + m_store.loadErrorDetail().value_or(QString());
    if (key == m_stateKey)
        return;
    m_stateKey = key;
    QVBoxLayout *layout = layoutOf(m_stateBlock);
    // The skeleton stays for the next load: making it anew costs much of a frame.
    if (m_placeholder) {
        layout->removeWidget(m_placeholder);
        m_placeholder->hide();
    }
    clearLayout(layout);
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
        if (m_placeholder)
            m_placeholder->setCount(int(loadingCount(*m_list)));
        else
            m_placeholder = new LoadingPlaceholder(int(loadingCount(*m_list)), m_stateBlock);
        layout->addWidget(m_placeholder);
        m_placeholder->show();
        break;
    case PageState::loadFailed: {
        auto *failed = new EmptyStateView(QStringLiteral("wifi.exclamationmark"), QStringLiteral("Couldn't load prices"),
                                          *m_store.loadError(), QStringLiteral("Try Again"),
                                          [this] { m_store.refresh(true); });
        failed->setDetail(m_store.loadErrorDetail().value_or(QString()));
        layout->addWidget(failed);
        break;
    }
    case PageState::loaded:
    case PageState::nothing:
        break;
    }
    m_stateBlock->setVisible(layout->count() > 0);
}

void ComparisonView::renderLoaded()
{
    const Comparison &comparison = *m_store.comparison();
    if (const std::optional<QString> &error = m_store.loadError()) {
        m_banner->setText(QStringLiteral("Couldn't refresh: ") + *error, m_store.loadErrorDetail().value_or(QString()));
        m_banner->setAction([this] { m_store.refresh(true); });
        m_banner->show();
    } else if (!comparison.skipped.isEmpty()) {
        m_banner->setText(QStringLiteral("No price data for ") + comparison.skipped.join(QStringLiteral(", ")));
        m_banner->setAction({});
        m_banner->show();
    } else {
        m_banner->hide();
    }
    m_chartCard->setFixedHeight(chartCardHeight());
    renderRankings();
}

void ComparisonView::renderRankings()
{
    const bool multi = rankingsTab() == RankingsTab::multiPeriod;
    m_rankingsHelp->setVisible(!multi);
    m_multiPeriodHelp->setVisible(multi);
    m_multiPeriodMenu->setVisible(multi);
    // The view leaving hands the keyboard to the one taking its place, as
    // if tabbed into (it puts its keyboard place on its first cell, or back
    // where it was, and is heard there): hidden first, it would pass it on
    // down the window's tab order.
    QWidget *shown = multi ? m_multiPeriodGrid : m_rankingTable;
    QWidget *hidden = multi ? m_rankingTable : m_multiPeriodGrid;
    const QWidget *keyboard = QApplication::focusWidget();
    const bool hadKeyboard = keyboard && hidden->isVisible() && (keyboard == hidden || hidden->isAncestorOf(keyboard));
    shown->setVisible(true);
    if (hadKeyboard) {
        auto *scroller = qobject_cast<HorizontalScroller *>(shown);
        (scroller ? static_cast<QWidget *>(scroller->canvas()) : shown)->setFocus(Qt::TabFocusReason);
    }
    hidden->setVisible(false);
    if (!m_list || !m_store.comparison())
        return;
    const qsizetype count = m_store.comparison()->tickerCount();
    m_rankingsSubtitle->setText(
        multi ? QStringLiteral("%1 tickers · return over each period, coloured by rank").arg(count)
              : QStringLiteral("%1 tickers · %2").arg(count).arg(Store::periodOf(*m_list).label()));
}

int ComparisonView::chartCardHeight() const
{
    return std::max(qRound(0.6 * m_scroll->viewport()->height()), 360);
}

void ComparisonView::updateDimming()
{
    const qreal target = m_store.isLoading() ? 0.55 : 1.0;
    if (qFuzzyCompare(m_dimFade->endValue().toReal(), target))
        return;
    m_dimFade->stop();
    m_dimFade->setStartValue(m_chartCard->opacity());
    m_dimFade->setEndValue(target);
    m_dimFade->start();
}

void ComparisonView::renderToolbar()
{
    const std::optional<QUrl> url = m_list ? m_store.webURL(*m_list) : std::nullopt;
    const QString web = url ? QStringLiteral("Open on ") + url->host() : QString();
    if (m_refresh->isVisibleTo(m_toolbar) == m_list.has_value() && m_web->isVisibleTo(m_toolbar) == url.has_value()
        && m_web->text() == web)
        return;
    m_refresh->setVisible(m_list.has_value());
    m_web->setVisible(url.has_value());
    m_web->setText(web);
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
        QWidget *widget = section(target);
        if (!widget)
            return;
        const int top = widget->mapTo(m_page, QPoint(0, 0)).y();
        // Past the period block the pinned bar covers the viewport's top:
        // the section's title, tabs and header land below it.
        const bool pinned = top > m_periodBlock->mapTo(m_page, QPoint(0, 0)).y();
        scrollTo(top - (pinned ? pinnedBarHeight() : 0));
        // The keyboard follows: the next Tab goes on inside the section.
        QWidget *content = target == PageSection::chart      ? m_chart
                           : target == PageSection::rankings ? static_cast<QWidget *>(widget->findChild<RankingTable *>())
                           : target == PageSection::multiPeriod
                               ? static_cast<QWidget *>(widget->findChild<MultiPeriodGrid *>())
                               : nullptr;
        if (content && !(content->focusPolicy() & Qt::TabFocus && content->isVisibleTo(widget)))
            content = firstFocusable(content);
        if (target != PageSection::periods && !content)
            content = firstFocusable(widget);
        if (content)
            content->setFocus(Qt::OtherFocusReason);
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
        if (!m_pinnedBar->isVisible()) {
            opacity->setOpacity(0);
            opacity->setEnabled(true);
            m_pinnedAnimation->setStartValue(0.0);
        }
        m_pinnedBar->show();
        m_pinnedBar->raise();
    }
    placePinnedBar();
    m_pinnedAnimation->start();
    emit periodsPinnedChanged(pinned);
}

int ComparisonView::pinnedBarHeight() const
{
    // The presets wrap onto more rows as the width runs short.
    const int width = m_scroll->viewport()->width();
    return m_pinnedBar->hasHeightForWidth() ? m_pinnedBar->heightForWidth(width) : m_pinnedBar->sizeHint().height();
}

QWidget *ComparisonView::firstFocusable(QWidget *within)
{
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
        if (!within->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(within) && w->isEnabled())
            return w;
    }
    return nullptr;
}

void ComparisonView::placePinnedBar()
{
    const QRect viewport(m_scroll->viewport()->mapTo(this, QPoint(0, 0)), m_scroll->viewport()->size());
    const int height = pinnedBarHeight();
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
    m_backdrop->setGeometry(rect());
    placePinnedBar();
}

bool ComparisonView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chartCard && event->type() == QEvent::Resize)
        m_focusedCard->setGeometry(m_chartCard->rect());
    if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updatePinned();
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        fitJumpBar();
        placePinnedBar();
        m_chartCard->setFixedHeight(chartCardHeight());
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget *> ComparisonView::tabOrder() const
{
    return visualTabOrder(*m_page);
}

bool ComparisonView::focusNextPrevChild(bool next)
{
    // Parts of the page come and go (pills, chips, jump items); the chain
    // is put in reading order at each move.
    chainTabOrder(tabOrder());
    return QWidget::focusNextPrevChild(next);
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
