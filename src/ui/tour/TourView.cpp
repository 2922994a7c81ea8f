/*
 * Builds the guided tour page: TourView owns a scroll area whose resizable Page centres one
 * PageColumn, and rebuild() fills that column with the hero, the workflow, the reasons, the
 * feature overview, one section per shown feature, the details, the shortcuts and the closing call
 * to action. The column is thrown away and built again whenever the feature switches change, and
 * the scroll offset is carried over. Page sizes itself by height for width, so the scroll area
 * learns how tall the column is at the current width. PageColumn paints the shadows of the cards
 * on it before they paint themselves. TourView paints the window colour and a fixed brand backdrop
 * behind the transparent scroll area.
 */
#include "ui/tour/TourView.h"

#include "store/FeatureFlags.h"
#include "ui/common/BrandMark.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/KeyboardFocus.h"
#include "ui/common/ShortcutText.h"
#include "ui/tour/TourContent.h"
#include "ui/tour/TourSections.h"
#include "ui/tour/TourStyle.h"
#include "ui/tour/TourWidgets.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>

#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;
using namespace tour;

namespace {

// The column's surface: it paints the shadows of the cards that lie on it.
class PageColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // paintShadows draws, in this widget's coordinates, the shadow of every visible shadowed
        // descendant that has no TourCard between it and this column; a parent paints before its
        // children, so the shadows end up under the cards.
        paintShadows(this, painter);
    }
};

// The scrolled page: the column, at most 940 wide, centred with its padding.
class Page : public QWidget {
public:
    // Height for width lets the resizable scroll area ask how tall the page must be for the
    // viewport's width, instead of relying on a fixed size hint.
    explicit Page(QWidget *parent = nullptr) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The previous column has already been deleted by rebuild. setParent hides a widget, so show()
    // is needed to make the new one appear. The page then reports its new height and places the
    // column at once.
    void setColumn(QWidget *column)
    {
        m_column = column;
        column->setParent(this);
        column->show();
        updateGeometry();
        place();
    }

    // The column takes the page width less 48 on each side, capped at 940 and never below 10. A
    // 1200-wide page gives 940, a 500-wide one gives 404 and a 50-wide one gives 10.
    static int columnWidth(int width)
    {
        return qMax(10, qMin(TourView::maxColumnWidth, width - 2 * TourView::sidePadding));
    }

    bool hasHeightForWidth() const override { return true; }
    // The column's own height at that column width plus 56 above and below; with no column yet,
    // only the padding of 112 remains.
    int heightForWidth(int width) const override
    {
        const int content = m_column ? m_column->heightForWidth(columnWidth(width)) : 0;
        return content + 2 * TourView::verticalPadding;
    }
    // The preferred width is the full column width. The minimum keeps room for both side paddings
    // around a 10-wide column.
    QSize sizeHint() const override { return {TourView::maxColumnWidth, heightForWidth(TourView::maxColumnWidth)}; }
    QSize minimumSizeHint() const override { return {2 * TourView::sidePadding + 10, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // Page has no layout of its own, so a child's updateGeometry posts LayoutRequest here. In
    // response the page reports its height to the scroll area again and places the column again
    // whenever a section changes size.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    // Centres the column horizontally, 56 from the top, at the height its own layout wants for
    // that width; before setColumn it does nothing.
    void place()
    {
        if (!m_column)
            return;
        const int w = columnWidth(width());
        m_column->setGeometry((width() - w) / 2, TourView::verticalPadding, w, m_column->heightForWidth(w));
    }

    QWidget *m_column = nullptr;
};

// Centres a label's lines and caps its text block, then returns the same label so that it can be
// built inline.
TourLabel *centred(TourLabel *label, int maxWidth = QWIDGETSIZE_MAX)
{
    label->setCentred(true);
    label->setMaxTextWidth(maxWidth);
    return label;
}

} // namespace

// ---- ProminentButton

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFont(tour::font(14, QFont::DemiBold));
    // Return presses it as Space does; the ring shows for keyboard focus only.
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    clickOnReturn(this);
    setCursor(Qt::PointingHandCursor);
}

// The width is the label width plus 22 on each side plus another 24, and the height is the text
// height plus 6 above and below plus another 14, each rounded up. A 100-wide, 17-high label asks
// for 168 by 43. minimumSizeHint returns the same size, so layouts never squeeze the button.
QSize ProminentButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The large control size: the label's padding plus the bezel's own.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * 22 + 24, int(std::ceil(metrics.height())) + 2 * 6 + 14};
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is inset 3 on every side so that the focus ring fits inside the widget. The ring is
    // stroked 1.5 outside the fill with a 3-wide pen, so it reaches exactly 3 out. Its radius of
    // 9.5 is the fill's 8 plus 1.5, which keeps the corners parallel.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    QColor fill = brand();
    // Only the pressed state changes the fill: darker(115) divides the brand colour's value by
    // 1.15.
    if (isDown())
        fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(continuousRoundedRect(r, 8));
    if (hasKeyboardFocus(*this)) {
        painter.setPen(QPen(withAlpha(brand(), 0.5), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), 9.5));
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(r, Qt::AlignCenter, text());
}

// ---- TourView

TourView::TourView(const FeatureFlags &flags, std::function<void()> showComparison, QWidget *parent)
    : QWidget(parent), m_flags(flags), m_showComparison(std::move(showComparison))
{
    setObjectName(u"TourView"_s);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the scroll area gives Page the viewport's width and, through heightForWidth,
    // its height. Horizontal scrolling is off because the column narrows to fit.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Neither the scroll area nor its viewport fills its background, so TourView's own paintEvent,
    // with the backdrop, shows through behind the page.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // The scroll area takes focus so that arrows and Page Down scroll the page; showEvent gives it
    // that focus.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setAccessibleName(u"Kestrelview Tour"_s);
    m_scroll->verticalScrollBar()->setSingleStep(24);
    m_page = new Page;
    m_page->setAutoFillBackground(false);
    m_scroll->setWidget(m_page);
    vstack(this, 0)->addWidget(m_scroll);

    // The page is built once here and again on every switch change. rebuild reads the flags
    // through the stored reference, so the FeatureFlags must outlive the view.
    rebuild();
    connect(&flags, &FeatureFlags::switchesChanged, this, &TourView::rebuild);

    // Escape and Ctrl+W close the tour's window.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *shortcut = new QShortcut(keys, this);
        // WindowShortcut makes the keys work whichever widget in the tour's window has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { window()->close(); });
    }
}

void TourView::showEvent(QShowEvent *event)
{
    // The page keeps nothing from one opening to the next: its window, shown
    // again, starts at the top with no control focused (the page itself
    // takes the keys, so arrows and Page Down scroll at once). A window
    // coming back from being minimised is left as it was.
    if (!event->spontaneous()) {
        m_scroll->verticalScrollBar()->setValue(0);
        m_scroll->setFocus(Qt::OtherFocusReason);
    }
    QWidget::showEvent(event);
}

void TourView::rebuild()
{
    // Rebuilding replaces every section, so the scroll offset is read first and set back at the
    // end. setValue clamps it to whatever range the scroll bar has at that moment.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Deleting the old column deletes all its sections with it. On the first build m_column is
    // null, and the delete does nothing.
    delete m_column;
    m_column = new PageColumn;
    QVBoxLayout *stack = vstack(m_column, 0);
    // The space below each section is set per section rather than on the layout, because the gaps
    // differ. A value of 0 adds none, as after the closing section.
    const auto add = [stack](QWidget *section, int spaceBelow) {
        stack->addWidget(section);
        if (spaceBelow > 0)
            stack->addSpacing(spaceBelow);
    };

    // The heading's count, the overview and the sections all come from this one list of
    // switched-on features, so they agree.
    const QList<TourFeature> features = shownFeatures(m_flags);
    const int count = int(features.size());

    add(hero(), 88);
    add(new TourWorkflow(m_flags), 96);
    add(why(), 96);
    add(new TourHeading(u"Headline features"_s,
                        countWord(count, true) + u" features for comparing investments side by side."_s),
        28);
    add(new FeatureOverview(features), 72);
    auto *sections = new QWidget;
    QVBoxLayout *sectionStack = vstack(sections, 88);
    for (const TourFeature &feature : features)
        sectionStack->addWidget(new FeatureSection(feature));
    add(sections, 96);
    add(new TourHeading(u"Thoughtful details"_s, u"Many thoughtful details that make the workflow easier."_s,
                        u"Beyond the "_s + countWord(count, false) +
                            u" headline features, many smaller tools remove a step or answer a question without "
                            u"leaving the chart."_s),
        32);
    add(new DetailsGrid(m_flags), 40);
    add(new ShortcutsCard(m_flags), 96);
    add(closing(), 0);

    // m_page is the Page created in the constructor, so the cast holds.
    static_cast<Page *>(m_page)->setColumn(m_column);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *TourView::hero()
{
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 22);

    auto *mark = new BrandMark;
    // The width keeps the proportion 92 to 76 against the 52-point height: 52 × 92 / 76 ≈ 62.9,
    // which rounds to 63.
    mark->setFixedSize(qRound(52.0 * 92 / 76), 52);
    stack->addWidget(mark, 0, Qt::AlignHCenter);

    const QFont titleFont = tour::font(44, QFont::Bold);
    // The title alternates plain runs with hero-gradient runs inside one wrapping label, capped at
    // 820 wide; the paragraphs below are capped at 840.
    auto *title = centred(new TourLabel({{u"A focused "_s, titleFont, Ink::primary},
                                         {u"comparison"_s, titleFont, Ink::heroGradient},
                                         {u" and "_s, titleFont, Ink::primary},
                                         {u"relative intelligence"_s, titleFont, Ink::heroGradient},
                                         {u" platform for all your watchlists and ideas."_s, titleFont, Ink::primary}}),
                          820);
    const QFont paragraphFont = tour::font(17.5);
    const QFont accent = tour::font(17.5, QFont::Bold);
    const QFont strong = tour::font(17.5, QFont::DemiBold);
    auto *paragraph = centred(new TourLabel({{u"Bring your "_s, paragraphFont, Ink::body},
                                             {u"holdings"_s, accent, Ink::heroGradient},
                                             {u", "_s, paragraphFont, Ink::body},
                                             {u"watchlists"_s, accent, Ink::heroGradient},
                                             {u", and new "_s, paragraphFont, Ink::body},
                                             {u"ideas"_s, accent, Ink::heroGradient},
                                             {u" into one live comparison on your computer: "_s, paragraphFont, Ink::body},
                                             {u"up to 200 stocks, ETFs, and funds"_s, strong, Ink::primary},
                                             {u" at once, with immediate relative perspective across any timeframe "
                                              u"and special scenarios, and "_s,
                                              paragraphFont, Ink::body},
                                             {u"hedge-fund-level quant insights"_s, strong, Ink::primary},
                                             {u"."_s, paragraphFont, Ink::body}}),
                              840);
    paragraph->setLineSpacing(6);
    auto *goodbye = centred(new TourLabel(u"Say goodbye to short-term bias, FOMO and speculative investments."_s,
                                          tour::font(18, QFont::Bold), Ink::primary),
                            840);
    // The two lines under the title form their own column, so their gap of 10 and top margin of 6
    // differ from the title's gap of 12.
    auto *sub = tour::column(10, {goodbye, paragraph});
    sub->layout()->setContentsMargins(0, 6, 0, 0);
    stack->addWidget(tour::column(12, {title, sub}));

    auto *badges = new HeroBadges(HeroBadges::tourBadges());
    badges->setContentsMargins(0, 4, 0, 0);
    stack->addWidget(badges);

    auto *image = new TourImage(u"hero"_s, 14);
    auto *imageBox = new QWidget;
    vstack(imageBox, 0, {0, 18, 0, 0})->addWidget(image);
    stack->addWidget(imageBox);
    return widget;
}

QWidget *TourView::why()
{
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 36);
    stack->addWidget(new TourHeading(u"Why Kestrelview"_s, u"Many investing mistakes are comparison mistakes."_s,
                                     u"A quote page tells you a lot about one ticker and little about its "
                                     u"alternatives. When that comparison is missing, a few common biases fill the "
                                     u"gap."_s));
    auto *biases = new QWidget;
    // Two columns with 16 between them each way; the bias cards fill it row by row in the table's
    // order.
    auto *grid = new GridLayout(2, 16, 16, biases);
    for (const Bias &bias : TourContent::biases())
        grid->addWidget(new BiasCard(bias));
    stack->addWidget(biases);

    // The callout draws its own translucent brand fill and casts no shadow. TourCard::surface
    // blends that fill over the backdrop, so the text inside picks its colours against the tinted
    // ground.
    auto *callout = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(brand(), 0.07));
            p.drawPath(continuousRoundedRect(r, 18));
        },
        false);
    QHBoxLayout *row = hstack(callout, 16, {24, 24, 24, 24});
    // Top-aligned so the symbol stays level with the heading when the text wraps to several lines.
    row->addWidget(new TourSymbol(u"scope"_s, 22, Ink::brand, QSize(28, 28)), 0, Qt::AlignTop);
    auto *text = new TourLabel(u"Kestrelview starts every ticker at 0% on the same day, ranks it against a benchmark, "
                               u"and lets you move between days, months and decades. A sharp one-week drop can then "
                               u"be read against the five-year trend, and a change in sector leadership shows up as "
                               u"one line overtaking another."_s,
                               tour::font(15.5), Ink::body);
    row->addWidget(tour::column(6, {new TourLabel(u"Compare the candidates on equal terms."_s, tour::font(19, QFont::DemiBold),
                                            Ink::primary),
                              text}),
                   1, Qt::AlignTop);
    stack->addWidget(callout);
    return widget;
}

QWidget *TourView::closing()
{
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 14);
    stack->addWidget(centred(new TourLabel(u"Start with a curated list."_s, tour::font(30, QFont::Bold), Ink::primary)));
    stack->addWidget(centred(new TourLabel(
        u"Open a curated list or create your own, then press %1 to add tickers."_s.arg(
            shortcutText(QKeySequence(Qt::CTRL | Qt::Key_K))),
        tour::font(15), Ink::body)));
    auto *button = new ProminentButton(u"Start Comparing"_s);
    button->setObjectName(u"startComparing"_s);
    // Calling an empty std::function throws, so the callback is tested first; without one, the
    // button does nothing.
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_showComparison)
            m_showComparison();
    });
    stack->addSpacing(6);
    stack->addWidget(button, 0, Qt::AlignHCenter);
    return widget;
}

void TourView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window colour goes down first, so the translucent gradient has a solid ground to blend
    // into.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The backdrop stays at the top while the page scrolls over it.
    QLinearGradient gradient(0, 0, 0, 560);
    // The tint is 0.1 at the very top and fades linearly to transparent 560 down; below that, only
    // the window colour shows.
    gradient.setColorAt(0, withAlpha(brand(), backdropOpacity));
    gradient.setColorAt(1, withAlpha(brand(), 0));
    painter.fillRect(QRect(0, 0, width(), 560), gradient);
}

} // namespace kv
