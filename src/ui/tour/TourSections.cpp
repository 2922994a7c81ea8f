/*
 * Builds the tour's section widgets from the content tables and a few fixed texts. Each
 * constructor lays out plain QWidgets with vstack, hstack and GridLayout, then fills them with
 * TourLabel, TourSymbol and TourImage children and with TourCard backgrounds, each painted by a
 * lambda passed to TourCard. The sections that take FeatureFlags read them only while being built,
 * so a later change of flags shows only in a rebuilt widget. The small helpers at the top keep the
 * fonts, tints and ticked rows the same across sections.
 */
#include "ui/tour/TourSections.h"
#include "model/KeptWidths.h"

#include "model/HelpTopic.h"
#include "store/FeatureFlags.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/PageStyle.h"
#include "ui/common/ShortcutText.h"
#include "ui/tour/TourStyle.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;
using namespace tour;

namespace {

constexpr auto semibold = QFont::DemiBold;

// Shorthand for a label whose font comes from tour::font, which rounds the points to whole pixels,
// so 14.5 becomes 15 pixels.
TourLabel *label(const QString &text, qreal points, QFont::Weight weight, Ink ink, QWidget *parent = nullptr)
{
    return new TourLabel(text, tour::font(points, weight), ink, parent);
}

// A filled rounded rectangle (no border, no shadow) as a card background.
TourCard::Background tint(const QColor &colour, qreal opacity, qreal radius)
{
    // The lambda captures its values by copy, so the background stays valid after this call
    // returns. withAlpha multiplies the colour's own alpha: an opaque colour at 0.08 paints at 8%.
    return [colour, opacity, radius](QPainter &p, const QRectF &r, const QPalette &) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(colour, opacity));
        p.drawPath(continuousRoundedRect(r, radius));
    };
}

// The text's first line and a smaller text's first line share a baseline
// when the smaller one is lowered by the difference of their ascents.
int baselineOffset(const QFont &larger, const QFont &smaller)
{
    // Example: ascents of 14.2 and 11.1 give round(3.1) = 3 pixels. If the "smaller" font has the
    // larger ascent, the result is clamped to 0 rather than raising the text.
    return qMax(0, qRound(QFontMetricsF(larger).ascent() - QFontMetricsF(smaller).ascent()));
}

// Rich-text ticked point. A run whose font has no pixel size, such as a default QFont given as {},
// gets the text font here, so callers only style the runs that differ.
QWidget *checkPoint(QList<Run> runs, qreal symbolPoints, qreal textPoints, Ink textInk)
{
    for (Run &run : runs)
        if (run.font.pixelSize() <= 0)
            run.font = tour::font(textPoints);
    Q_UNUSED(textInk);
    // The tick is brand coloured with 8 pixels before the text, the same as the plain-text
    // overload below, so both kinds line up in one list.
    return symbolRow(u"checkmark.circle.fill"_s, symbolPoints, Ink::brand, new TourLabel(runs), 8);
}

// Plain-text ticked point: one label in the given ink.
QWidget *checkPoint(const QString &text, qreal symbolPoints, qreal textPoints, Ink textInk)
{
    return symbolRow(u"checkmark.circle.fill"_s, symbolPoints, Ink::brand,
                     new TourLabel(text, tour::font(textPoints), textInk), 8);
}

} // namespace

namespace tour {

TourCard *stepPill(const QString &text, Ink ink, const QColor &tint)
{
    // The radius is half the height, which makes a capsule at any height. The tint is drawn at 12%
    // of its own alpha.
    auto *pill = new TourCard(
        [tint](QPainter &p, const QRectF &r, const QPalette &) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(tint, 0.12));
            p.drawPath(continuousRoundedRect(r, r.height() / 2));
        },
        false);
    // 11.5 points round to 12 pixels in tour::font.
    auto *text_ = new TourLabel(text, tour::font(11.5, QFont::Bold), ink);
    // Hugging the text keeps the capsule only as wide as its words, plus the 9-pixel side margins.
    text_->setHugsText(true);
    hstack(pill, 0, {9, 3, 9, 3})->addWidget(text_);
    return pill;
}

// With pinTop a trailing stretch keeps the content at the top when the card is made taller than
// its content. Pass false for a card that should keep its natural height.
TourCard *stackCard(int spacing, QMargins padding, const QList<QWidget *> &content, bool pinTop)
{
    auto *card = new TourCard;
    QVBoxLayout *layout = vstack(card, spacing, padding);
    for (QWidget *widget : content)
        layout->addWidget(widget);
    if (pinTop)
        layout->addStretch(1);
    return card;
}

} // namespace tour

// ---- TourHeading

TourHeading::TourHeading(const QString &eyebrow, const QString &title, std::optional<QString> text, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = vstack(this, 10);
    // Uppercased and tracked by 1.2 pixels of absolute letter spacing.
    layout->addWidget(new TourLabel(eyebrow.toUpper(), tour::font(12, QFont::Bold, 1.2), Ink::brand));
    layout->addWidget(label(title, 32, QFont::Bold, Ink::primary));
    if (text) {
        auto *paragraph = label(*text, 17, QFont::Normal, Ink::body);
        // Caps the paragraph width, so a long text wraps at 720 instead of spanning the whole
        // section.
        paragraph->setMaxTextWidth(720);
        layout->addSpacing(2);
        layout->addWidget(paragraph);
    }
}

// ---- FeatureOverview

FeatureOverview::FeatureOverview(const QList<TourFeature> &features, QWidget *parent) : QWidget(parent)
{
    auto *grid = new GridLayout(4, 12, 12, this);
    for (const TourFeature &feature : features) {
        auto *symbol = new TourSymbol(feature.symbol, 16, Ink::brand, QSize(20, 20));
        // Each card shows only the symbol and the eyebrow; the feature's title and text appear
        // only in its FeatureSection.
        grid->addWidget(stackCard(8, {14, 14, 14, 14}, {symbol, label(feature.eyebrow, 14, semibold, Ink::primary)}));
    }
}

// ---- FeatureSection

FeatureSection::FeatureSection(const TourFeature &feature, QWidget *parent) : QWidget(parent), m_feature(feature)
{
    // m_feature is set in the initialiser list, before this body runs; intro, points and images
    // read it. The image-leading layout puts the screenshots in a fixed 260-pixel column on the
    // left, with the text beside them taking all the stretch.
    if (feature.layout == TourFeature::Layout::imageLeading) {
        QHBoxLayout *row = hstack(this, 48);
        QWidget *pictures = images();
        pictures->setFixedWidth(260);
        row->addWidget(pictures, 0, Qt::AlignVCenter);
        auto *text = new QWidget;
        QVBoxLayout *stack = vstack(text, 20);
        stack->addWidget(intro());
        stack->addWidget(points());
        row->addWidget(text, 1, Qt::AlignVCenter);
        // This early return skips the metrics glossary, so an imageLeading feature shows none even
        // when showsMetrics is set.
        return;
    }
    // Every other layout puts the intro and the points side by side, with the images below them.
    QVBoxLayout *stack = vstack(this, 26);
    auto *top = new QWidget;
    QHBoxLayout *row = hstack(top, 40);
    row->addWidget(intro(), 1, Qt::AlignTop);
    auto *pointsColumn = new QWidget;
    pointsColumn->setFixedWidth(310);
    // The 36-pixel top margin starts the points below the top of the intro. The stretch then holds
    // them at the top of the fixed 310-pixel column.
    QVBoxLayout *pointsStack = vstack(pointsColumn, 0, {0, 36, 0, 0});
    pointsStack->addWidget(points());
    pointsStack->addStretch(1);
    row->addWidget(pointsColumn, 0);
    stack->addWidget(top);
    stack->addWidget(images());
    if (feature.showsMetrics)
        stack->addWidget(new MetricsGlossary);
}

QWidget *FeatureSection::intro()
{
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 10);
    auto *eyebrow = label(m_feature.eyebrow, 13, semibold, Ink::brand);
    // Eyebrow row: the feature's symbol, then the eyebrow text in brand ink at 6 pixels spacing.
    stack->addWidget(symbolRow(m_feature.symbol, 13, Ink::brand, eyebrow, 6));
    stack->addWidget(label(m_feature.title, 27, QFont::Bold, Ink::primary));
    auto *text = label(m_feature.text, 16, QFont::Normal, Ink::body);
    // Adds 3 pixels between lines of the longer body text.
    text->setLineSpacing(3);
    stack->addWidget(text);
    // The stretch keeps the intro at the top when the row is taller than it.
    stack->addStretch(1);
    return widget;
}

QWidget *FeatureSection::points()
{
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 10);
    // One ticked row per point, in table order: a 13-point tick beside 14-point text. No points
    // gives an empty widget.
    for (const QString &point : m_feature.points)
        stack->addWidget(checkPoint(point, 13, 14, Ink::primary));
    return widget;
}

QWidget *FeatureSection::images()
{
    // Only the widget layout with exactly two images gets the gradient backdrop. Any other count
    // falls back to the plain vertical stack below.
    if (m_feature.layout == TourFeature::Layout::widget && m_feature.images.size() == 2) {
        auto *backdrop = new TourCard(
            [](QPainter &p, const QRectF &r, const QPalette &) {
                QLinearGradient gradient(r.topLeft(), r.bottomRight());
                // The alphas round to whole values: 0.45 × 255 = 114.75 becomes 115, and 0.35 ×
                // 255 = 89.25 becomes 89.
                gradient.setColorAt(0, QColor(110, 139, 245, qRound(0.45 * 255)));
                gradient.setColorAt(0.5, QColor(181, 156, 240, qRound(0.35 * 255)));
                gradient.setColorAt(1, QColor(242, 184, 198, qRound(0.35 * 255)));
                p.setPen(Qt::NoPen);
                p.setBrush(gradient);
                p.drawPath(continuousRoundedRect(r, 22));
            },
            false);
        // 44-pixel margins above and below and none at the sides. The stretches at both ends
        // centre the pair.
        QHBoxLayout *row = hstack(backdrop, 14, {0, 44, 0, 44});
        auto *first = new TourImage(m_feature.images[0], 16);
        first->setMaximumWidth(470);
        auto *second = new TourImage(m_feature.images[1], 10);
        second->setMaximumWidth(190);
        row->addStretch(1);
        // The stretch factors equal the maximum widths, so both images grow in a 470:190 ratio
        // until each reaches its cap.
        row->addWidget(first, 470, Qt::AlignTop);
        row->addWidget(second, 190, Qt::AlignTop);
        row->addStretch(1);
        return backdrop;
    }
    auto *widget = new QWidget;
    QVBoxLayout *stack = vstack(widget, 14);
    // Images stack in list order at 14 pixels of rounding. An empty list gives an empty widget.
    for (const QString &name : m_feature.images)
        stack->addWidget(new TourImage(name, 14));
    return widget;
}

// ---- BiasCard

BiasCard::BiasCard(const Bias &bias, QWidget *parent) : TourCard(parent)
{
    QVBoxLayout *stack = vstack(this, 8, {18, 18, 18, 18});

    auto *header = new QWidget;
    QHBoxLayout *headerRow = hstack(header, 11);
    auto *tile = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::brandGradient(r));
            p.drawPath(continuousRoundedRect(r, 8));
        },
        false);
    // The tile and its symbol are both 30 × 30, so the glyph sits centred on the gradient.
    tile->setFixedSize(30, 30);
    hstack(tile, 0)->addWidget(new TourSymbol(bias.symbol, 15, Ink::white, QSize(30, 30)));
    headerRow->addWidget(tile, 0, Qt::AlignVCenter);
    headerRow->addWidget(label(bias.title, 16, semibold, Ink::primary), 1, Qt::AlignVCenter);
    stack->addWidget(header);
    stack->addWidget(label(bias.text, 14.5, QFont::Normal, Ink::body));
    // The stretch pushes the help box to the bottom when the card is taller than its content.
    stack->addStretch(1);

    // Green at 8% opacity with an 11-pixel radius.
    auto *box = new TourCard(tint(green(), 0.08, 11), false);
    QVBoxLayout *boxStack = vstack(box, 6, {13, 11, 13, 11});
    boxStack->addWidget(new TourLabel(u"HOW KESTRELVIEW HELPS"_s, tour::font(10.5, QFont::Bold, 0.7), Ink::darkGreen));
    for (const QString &help : bias.helps)
        boxStack->addWidget(symbolRow(u"checkmark"_s, 10.5, Ink::green, label(help, 13.5, QFont::Normal, Ink::primary), 7));
    stack->addSpacing(4);
    stack->addWidget(box);
}

// ---- MetricsGlossary

QList<MetricsGlossary::Row> MetricsGlossary::rows()
{
    QList<Row> rows;
    // Rows follow the order of helpTopic::metrics, and the texts are the ones the help topics
    // render. A topic without a why gives an empty string rather than dropping the row.
    for (HelpTopic topic : helpTopic::metrics) {
        const HelpTopicContent c = content(topic, shortcutText);
        rows.append({c.title, c.summary, c.why.value_or(QString())});
    }
    return rows;
}

MetricsGlossary::MetricsGlossary(QWidget *parent) : QWidget(parent)
{
    auto *grid = new GridLayout(3, 14, 14, this);
    for (const Row &row : rows()) {
        // The why line is medium weight in brand ink, set beside a lightbulb.
        auto *why = label(row.why, 13, QFont::Medium, Ink::brand);
        grid->addWidget(stackCard(8, {18, 18, 18, 18},
                                  {label(row.name, 15, QFont::Bold, Ink::primary),
                                   label(row.what, 13.5, QFont::Normal, Ink::body),
                                   symbolRow(u"lightbulb.fill"_s, 11, Ink::brand, why, 6)}));
    }
}

// ---- HeroBadges

const QList<HeroBadges::Badge> &HeroBadges::tourBadges()
{
    // A function-local static is built once, on the first call, so the reference returned stays
    // valid for the program's lifetime.
    static const QList<Badge> badges = {
        {u"Turn your watchlists into deep perspective"_s, u"with zero work."_s},
        {u"Sophisticated visual interface"_s, u"for flexible comparisons."_s},
        {u"Quantitative rigor"_s, u"to compare risk, returns and drawdowns."_s},
        {u"Built for speed."_s, u"Most updates are less than a second."_s},
    };
    return badges;
}

// Positions count from zero. %02d pads to two digits: 0 gives "01", 9 gives "10" and 99 gives
// "100".
QString HeroBadges::number(int position) { return QString::asprintf("%02d", position + 1); }

HeroBadges::HeroBadges(const QList<Badge> &badges, QWidget *parent) : QWidget(parent)
{
    // qMax keeps the count at 1 or more, so an empty badge list never passes 0 to GridLayout.
    auto *grid = new GridLayout(qMax(1, int(badges.size())), 10, 10, this);
    const QFont numberFont = tour::font(11.5, QFont::ExtraBold);
    const QFont textFont = tour::font(13);
    for (int i = 0; i < badges.size(); ++i) {
        auto *card = new TourCard;
        QHBoxLayout *row = hstack(card, 9, {13, 11, 13, 11});
        auto *number_ = new TourLabel(number(i), numberFont, Ink::brand);
        number_->setHugsText(true);
        number_->setContentsMargins(0, 0, 0, 0);
        auto *numberBox = new QWidget;
        // The top margin lowers the 12-pixel number so that its baseline meets the first line of
        // the 13-pixel text; see baselineOffset.
        vstack(numberBox, 0, {0, baselineOffset(textFont, numberFont), 0, 0})->addWidget(number_);
        row->addWidget(numberBox, 0, Qt::AlignTop);
        // The lead is semibold and the rest is body text. The rest is prefixed with a space so the
        // two runs don't run together.
        auto *text = new TourLabel({{badges[i].first, tour::font(13, semibold), Ink::primary},
                                    {u" "_s + badges[i].second, textFont, Ink::body}});
        row->addWidget(text, 1, Qt::AlignTop);
        grid->addWidget(card);
    }
}

// ---- TourWorkflow

namespace {

// A caption row centred in the section, with 12 points below it.
QWidget *banner(QWidget *lead, TourLabel *text)
{
    // Hugging lets the two stretches centre the lead and text as one group.
    text->setHugsText(true);
    auto *widget = new QWidget;
    // The 12-pixel bottom margin separates the caption from the card below it.
    QHBoxLayout *row = hstack(widget, 8, {0, 0, 0, 12});
    row->addStretch(1);
    row->addWidget(lead, 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return widget;
}

QWidget *rule()
{
    auto *line = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &palette) { p.fillRect(r, primary(palette, 0.1)); }, false);
    line->setFixedHeight(1);
    // The minimum width keeps each rule visible when the pill takes most of the row.
    line->setMinimumWidth(10);
    return line;
}

TourCard *outputCard(const QString &step, Ink ink, const QColor &colour, const QString &title, const QString &text,
                     const QString &image)
{
    auto *card = new TourCard;
    QVBoxLayout *stack = vstack(card, 10, {18, 18, 18, 18});
    stack->addWidget(stepPill(step, ink, colour), 0, Qt::AlignLeft);
    stack->addWidget(label(title, 17, QFont::Bold, Ink::primary));
    stack->addWidget(label(text, 13.5, QFont::Normal, Ink::body));
    stack->addSpacing(4);
    // The spacing and then the stretch push the screenshot to the bottom of the card, so the
    // images of both output cards line up when the cards share a height.
    stack->addStretch(1);
    stack->addWidget(new TourImage(image, 10));
    return card;
}

} // namespace

TourWorkflow::TourWorkflow(const FeatureFlags &flags, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *stack = vstack(this, 0);

    auto *eyebrow = new TourLabel(u"ZERO-FRICTION WORKFLOW"_s, tour::font(12, QFont::Bold, 1.2), Ink::brand);
    auto *title = label(u"It couldn't get any simpler."_s, 32, QFont::Bold, Ink::primary);
    for (TourLabel *line : {eyebrow, title})
        line->setCentred(true);
    auto *heading = tour::column(10, {eyebrow, title});
    // 28 pixels between the heading and the first banner.
    heading->layout()->setContentsMargins(0, 0, 0, 28);
    stack->addWidget(heading);

    auto *dot = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &) {
            p.setPen(Qt::NoPen);
            p.setBrush(brand());
            p.drawEllipse(r);
        },
        false);
    // Fixed at 8 × 8, so drawEllipse paints a circle.
    dot->setFixedSize(8, 8);
    stack->addWidget(banner(dot, new TourLabel({{u"Your part \u00B7 "_s, tour::font(14), Ink::body},
                                                {u"10 seconds of input"_s, tour::font(14, semibold), Ink::primary}})));

    // Step 1: what the user puts in.
    auto *step1 = new TourCard;
    QVBoxLayout *step1Stack = vstack(step1, 10, {20, 20, 20, 20});
    step1Stack->addWidget(stepPill(u"Step 1 \u00B7 Your input"_s, Ink::brand, brand()), 0, Qt::AlignLeft);
    step1Stack->addWidget(label(u"Enter your holdings and ideas"_s, 19, QFont::Bold, Ink::primary));
    QList<QWidget *> points = {checkPoint(u"Type a symbol or company name, or paste a whole list at once."_s, 12, 13.5,
                                          Ink::body)};
    // The related-tickers point appears only while its feature is on, so step 1 has two or three
    // points.
    if (flags.isEnabled(Feature::relatedTickers))
        points.append(checkPoint(
            {{u"Related tickers:"_s, tour::font(13.5, semibold), Ink::body},
             {u" Kestrelview suggests what to compare next, based on what you've entered."_s, {}, Ink::body}},
            12, 13.5, Ink::body));
    points.append(checkPoint({{u"40 curated lists:"_s, tour::font(13.5, semibold), Ink::body},
                              {u" jump-start from broad ETFs to focused themes like AI and hyperscalers."_s, {}, Ink::body}},
                             12, 13.5, Ink::body));
    auto *pointsRow = new QWidget;
    // The grid size follows the number of points, so they share one row whether there are two or
    // three.
    auto *pointsGrid = new GridLayout(int(points.size()), 22, 0, pointsRow);
    pointsGrid->setContentsMargins(0, 4, 0, 4);
    for (QWidget *point : points)
        pointsGrid->addWidget(point);
    step1Stack->addWidget(pointsRow);
    step1Stack->addWidget(new TourImage(u"workflow-input"_s, 10));
    stack->addWidget(step1);

    // The connector: two rules either side of a pill.
    auto *connector = new QWidget;
    QHBoxLayout *connectorRow = hstack(connector, 14, {0, 22, 0, 22});
    auto *pill = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &palette) {
            const QPainterPath shape = continuousRoundedRect(r, r.height() / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(controlBackground(palette));
            p.drawPath(shape);
            p.setPen(QPen(primary(palette, 0.08), 1));
            p.setBrush(Qt::NoBrush);
            // The border is inset by half a pixel so the 1-pixel pen lands on whole pixels. The
            // radius shrinks with it to stay a capsule.
            p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), (r.height() - 1) / 2));
        },
        false);
    const QFont pillFont = tour::font(13.5);
    const QFont pillStrong = tour::font(13.5, semibold);
    auto *pillText = new TourLabel({{u"\u26A1 Instantly ("_s, pillFont, Ink::body},
                                    {u"< 1s"_s, pillStrong, Ink::primary},
                                    {u") \u00B7 "_s, pillFont, Ink::body},
                                    {u"zero work"_s, pillStrong, Ink::primary}});
    pillText->setHugsText(true);
    hstack(pill, 0, {15, 7, 15, 7})->addWidget(pillText);
    connectorRow->addWidget(rule(), 1, Qt::AlignVCenter);
    connectorRow->addWidget(pill, 0, Qt::AlignVCenter);
    connectorRow->addWidget(rule(), 1, Qt::AlignVCenter);
    stack->addWidget(connector);

    auto *badge = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &) {
            // A left-to-right gradient from brand to green.
            QLinearGradient gradient(r.topLeft(), r.topRight());
            gradient.setColorAt(0, brand());
            gradient.setColorAt(1, green());
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawPath(continuousRoundedRect(r, r.height() / 2));
        },
        false);
    auto *badgeText = new TourLabel(u"\u26A1 Relative intelligence"_s, tour::font(12, QFont::Bold), Ink::white);
    badgeText->setHugsText(true);
    hstack(badge, 0, {10, 3, 10, 3})->addWidget(badgeText);
    stack->addWidget(banner(badge, new TourLabel({{u"You instantly get both views with "_s, tour::font(14), Ink::body},
                                                  {u"zero work"_s, tour::font(14, semibold), Ink::primary},
                                                  {u":"_s, tour::font(14), Ink::body}})));

    auto *outputs = new QWidget;
    // Two output cards: step 2, the chart, and step 3, the rankings.
    auto *outputGrid = new GridLayout(2, 16, 0, outputs);
    outputGrid->addWidget(outputCard(u"Step 2 \u00B7 Instant visual clarity"_s, Ink::green, green(),
                                     u"Powerful visual comparison with deep interactivity"_s,
                                     u"Every line starts at 0% on the same day, with a ranked crosshair, line labels, "
                                     u"pinning and one-click period switching."_s,
                                     u"workflow-chart"_s));
    outputGrid->addWidget(outputCard(u"Step 3 \u00B7 Instant quant rankings"_s, Ink::violet, violet(),
                                     u"Every metric ranked and color-coded"_s,
                                     u"Return, CAGR, volatility, Sharpe ratio and max drawdown, each ranked across the "
                                     u"list and against the benchmark."_s,
                                     u"workflow-rankings"_s));
    stack->addWidget(outputs);
}

// ---- DetailsGrid

DetailsGrid::DetailsGrid(const FeatureFlags &flags, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *stack = vstack(this, 16);
    auto *cards = new QWidget;
    auto *grid = new GridLayout(3, 14, 14, cards);
    // Only the details the flags allow, in the order TourDetails::details returns them.
    for (const TourDetail &detail : TourDetails::details(flags))
        grid->addWidget(stackCard(7, {16, 16, 16, 16},
                                  {new TourSymbol(detail.symbol, 15, Ink::brand, QSize(20, 20)),
                                   label(detail.title, 14.5, semibold, Ink::primary),
                                   label(detail.text, 13.5, QFont::Normal, Ink::body)}));
    stack->addWidget(cards);
    // pinTop is false, so the example card keeps the height of its text and image.
    stack->addWidget(stackCard(10, {16, 16, 16, 16},
                               {label(u"For example, ARM began trading in September 2023, so a 5-year view offers to "
                                      u"start from its first day:"_s,
                                      12.5, QFont::Normal, Ink::body),
                                new TourImage(u"alignment"_s, 8)},
                               false));
}

// ---- ShortcutsCard

namespace {

TourCard *keyChip(const QString &keys)
{
    auto *chip = new TourCard(
        [](QPainter &p, const QRectF &r, const QPalette &palette) {
            p.setPen(Qt::NoPen);
            p.setBrush(primary(palette, 0.06));
            p.drawPath(continuousRoundedRect(r, 6));
            p.setPen(QPen(primary(palette, 0.1), 1));
            p.setBrush(Qt::NoBrush);
            // 5.5 is the 6-pixel radius less the half-pixel inset, so the border follows the fill.
            p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5.5));
        },
        false);
    QFont chipFont = style::monoDigits(12.5, semibold);
    auto *text = new TourLabel(keys, chipFont, Ink::primary);
    text->setHugsText(true);
    text->setCentred(true);
    hstack(chip, 0, {8, 3, 8, 3})->addWidget(text);
    // The text advance is rounded up, plus one pixel; then 16 is added for the 8-pixel side
    // margins. Example: an advance of 30.2 gives 31 + 1 = 32, and 32 + 16 = 48, which is raised to
    // the 78-pixel minimum so short keys give chips of one width.
    const int textWidth = int(std::ceil(keptAdvance(chipFont, keys))) + 1;
    chip->setFixedWidth(qMax(ShortcutsCard::chipMinimumWidth, textWidth + 16));
    return chip;
}

} // namespace

ShortcutsCard::ShortcutsCard(const FeatureFlags &flags, QWidget *parent) : TourCard(parent)
{
    QVBoxLayout *stack = vstack(this, 16, {22, 22, 22, 22});
    stack->addWidget(symbolRow(u"keyboard"_s, 15, Ink::primary,
                               label(u"Keyboard shortcuts"_s, 15, semibold, Ink::primary), 6));
    auto *rows = new QWidget;
    auto *grid = new GridLayout(2, 24, 10, rows);
    // Only the shortcuts whose feature is on, or that need none, each as a key chip beside its
    // action.
    for (const TourShortcut &shortcut : TourDetails::shortcuts(flags)) {
        auto *row = new QWidget;
        QHBoxLayout *line = hstack(row, 12);
        line->addWidget(keyChip(shortcut.keys), 0, Qt::AlignVCenter);
        line->addWidget(label(shortcut.action, 13, QFont::Normal, Ink::primary), 1, Qt::AlignVCenter);
        grid->addWidget(row);
    }
    stack->addWidget(rows);
}

} // namespace kv
