/*
 * Builds a help topic's sheet from the content() that the topic yields, with shortcutText passed
 * in, and wraps the sheet in a dialog. The sheet is a fixed-width column with a header (tinted
 * symbol tile and title), the summary, the optional details, example and why rows, and a button
 * row. Its buttons only emit doneRequested and tourRequested. HelpSheetDialog turns Done into
 * accept, and Take the Tour into accept followed by its own tourRequested, so the tour is asked
 * for only after the dialog has closed.
 */
#include "ui/tour/HelpSheet.h"

#include "ui/common/ContinuousRect.h"
#include "ui/common/ShortcutText.h"
#include "ui/tour/TourStyle.h"
#include "ui/tour/TourWidgets.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace kv {

using namespace Qt::StringLiterals;
using namespace tour;

namespace {

// Returns a TourCard that fills a continuous rounded rectangle. The colour function runs on every
// paint with the current palette, so the fill follows palette changes.
TourCard *filled(qreal radius, std::function<QColor(const QPalette &)> colour)
{
    return new TourCard(
        [radius, colour](QPainter &p, const QRectF &r, const QPalette &palette) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour(palette));
            p.drawPath(continuousRoundedRect(r, radius));
        },
        false);
}

} // namespace

HelpSheet::HelpSheet(HelpTopic topic, QWidget *parent) : QWidget(parent), m_topic(topic)
{
    const HelpTopicContent c = content(topic, shortcutText);
    setObjectName(u"HelpSheet"_s);
    setFixedWidth(sheetWidth);
    // Fixed width with height-for-width, so at 460 wide the height grows to fit the wrapped text.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QVBoxLayout *stack = vstack(this, 16, {24, 24, 24, 24});

    auto *header = new QWidget;
    QHBoxLayout *headerRow = hstack(header, 12);
    // The tile's tint ignores the palette: the brand colour at 12% alpha.
    auto *tile = filled(10, [](const QPalette &) { return withAlpha(brand(), 0.12); });
    tile->setFixedSize(40, 40);
    hstack(tile, 0)->addWidget(new TourSymbol(c.symbol, 18, Ink::brand, QSize(40, 40)));
    headerRow->addWidget(tile, 0, Qt::AlignVCenter);
    headerRow->addWidget(new TourLabel(c.title, tour::font(20, QFont::Bold), Ink::primary), 1, Qt::AlignVCenter);
    stack->addWidget(header);

    stack->addWidget(new TourLabel(c.summary, tour::font(14, QFont::Medium), Ink::primary));

    // Empty details add no widget, so the stack's 16-point spacing leaves no empty gap.
    if (!c.details.isEmpty()) {
        auto *details = new QWidget;
        QVBoxLayout *detailStack = vstack(details, 8);
        for (const QString &paragraph : c.details)
            detailStack->addWidget(new TourLabel(paragraph, tour::font(13), Ink::body));
        stack->addWidget(details);
    }

    // example and why are optional; each row is added only when the topic has one.
    if (c.example) {
        auto *box = filled(10, [](const QPalette &palette) { return primary(palette, 0.05); });
        box->setObjectName(u"example"_s);
        QVBoxLayout *boxStack = vstack(box, 4, {12, 12, 12, 12});
        boxStack->addWidget(new TourLabel(u"EXAMPLE"_s, tour::font(10, QFont::Bold, 0.8), Ink::secondary));
        boxStack->addWidget(new TourLabel(*c.example, tour::font(13), Ink::primary));
        stack->addWidget(box);
    }

    if (c.why)
        stack->addWidget(symbolRow(u"lightbulb.fill"_s, 12, Ink::brand,
                                   new TourLabel(*c.why, tour::font(13, QFont::Medium), Ink::brand), 8));

    auto *buttons = new QWidget;
    QHBoxLayout *buttonRow = hstack(buttons, 6, {0, 4, 0, 0});
    m_tour = new QPushButton(tr("Take the Tour"));
    // Only Done may become the default. Focusing Take the Tour by Tab then doesn't make it the
    // Return target.
    m_tour->setAutoDefault(false);
    m_done = new QPushButton(tr("Done"));
    m_done->setAutoDefault(true);
    buttonRow->addWidget(m_tour);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_done);
    stack->addWidget(buttons);

    connect(m_done, &QPushButton::clicked, this, &HelpSheet::doneRequested);
    connect(m_tour, &QPushButton::clicked, this, &HelpSheet::tourRequested);
}

HelpSheetDialog::HelpSheetDialog(HelpTopic topic, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const HelpTopicContent c = content(topic, shortcutText);
    setObjectName(u"HelpSheetDialog"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(c.title);
    setAccessibleDescription(c.summary);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The dialog takes the sheet's size and can't be resized, so it always fits the text exactly.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_sheet = new HelpSheet(topic, this);
    layout->addWidget(m_sheet);
    // Made the default only now that the dialog holds it: a button made
    // default outside its dialog stops being it once it loses the focus.
    m_sheet->doneButton()->setDefault(true);
    m_sheet->doneButton()->setFocus();
    connect(m_sheet, &HelpSheet::doneRequested, this, &QDialog::accept);
    // accept comes first, so receivers of tourRequested find the dialog already closed.
    connect(m_sheet, &HelpSheet::tourRequested, this, [this] {
        accept();
        emit tourRequested();
    });
}

} // namespace kv
