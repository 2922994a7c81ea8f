/*
 * Lays out the legend's single-row header: a title, the ticker count, usage hints, a help button,
 * and on the right a highlighted count with a Reset button. followPins runs on every change to the
 * pinned set and keeps the highlighted text, Reset and the Escape shortcut in step, all three
 * present only while something is pinned. LegendTextButton is an icon-and-text button painted
 * directly, with its width taken from its text.
 */
#include "ui/chart/LegendHeader.h"
#include "model/KeptWidths.h"

#include "model/ChartFocus.h"
#include "model/HelpTopic.h"
#include "model/Palette.h"
#include "store/Store.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HelpButton.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/UsageHint.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyleOptionFocusRect>

namespace kv {

namespace {

// The window's text at `opacity`, as small text that reads where it lies.
QColor paletteText(const QPalette &palette, qreal opacity)
{
    return style::readableText(style::withAlpha(palette.color(QPalette::WindowText), opacity), palette);
}

QFont buttonFont() { return style::font(11, QFont::DemiBold); }

} // namespace

LegendTextButton::LegendTextButton(const QString &symbol, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize LegendTextButton::sizeHint() const
{
    // Left margin 2, an 11-wide symbol, a gap of 4, the text and a right margin of 2. paintEvent
    // starts the text at 17, the sum of the first three.
    const qreal w = 2 + 11 + 4 + keptAdvance(buttonFont(), text()) + 2;
    return QSize(qCeil(w), LegendHeader::height);
}

void LegendTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal midY = height() / 2.0;
    Symbol::paint(p, m_symbol, QRectF(2, midY - 5.5, 11, 11), Palette::brand());
    p.setFont(buttonFont());
    p.setPen(style::readableText(Palette::brand(), palette()));
    p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(style::withAlpha(Palette::brand(), 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        // The focus ring is inset by half its 1.5 pen so it is not clipped, and by more vertically
        // so it sits off the row's edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 1.75, -0.75, -1.75), 4, 4);
    }
}

LegendHeader::LegendHeader(Store &store, ChartFocus &focus, QWidget *parent)
    : QWidget(parent),
      m_focus(focus),
      m_count(new ElidedLabel(countText(0), style::font(12.5, QFont::Medium),
                              [](const QPalette &p) { return paletteText(p, 0.75); }, this)),
      m_benchmarkHint(new UsageHint(QStringLiteral("Right-click to make benchmark"), QStringLiteral("flag.checkered"), 6, this)),
      m_highlighted(new ElidedLabel(QString(), style::font(11, QFont::Medium),
                                    [](const QPalette &p) { return paletteText(p, 0.55); }, this)),
      m_reset(new LegendTextButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Reset"), this)),
      m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    // The same height feeds LegendTextButton::sizeHint, so the button fills the row.
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    QFont titleFont = style::font(10, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    auto *title = new ElidedLabel(QStringLiteral("LEGEND"), titleFont,
                                  [](const QPalette &p) { return paletteText(p, 0.3); }, this);
    // The title and the pin count keep their width; the hints give way first.
    title->setMinimumWidth(title->sizeHint().width());
    row->addWidget(title);
    row->addWidget(m_count);
    auto *clickHint =
        new UsageHint(QStringLiteral("Click or hover to highlight"), QStringLiteral("cursorarrow.click"), 6, this);
    // The hints and the count keep to their natural width: spare room goes
    // to the spacer at the end, not between them.
    for (QWidget *part : {static_cast<QWidget *>(m_count), static_cast<QWidget *>(clickHint), m_benchmarkHint})
        part->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(clickHint);
    row->addWidget(m_benchmarkHint);
    row->addWidget(new HelpButton(store, HelpTopic::highlighting, 11, this));
    // The expanding spacer takes all spare width, pushing the highlighted count and Reset to the
    // right edge.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_highlighted);
    row->addWidget(m_reset);

    m_reset->setToolTip(QStringLiteral("Clear highlights and show every line (Esc)"));
    // A Reset click and Escape both end in ChartFocus::reset.
    connect(m_reset, &QAbstractButton::clicked, &m_focus, &ChartFocus::reset);
    // Escape is only taken while there is something to reset.
    m_escape->setContext(Qt::WindowShortcut);
    connect(m_escape, &QShortcut::activated, &m_focus, &ChartFocus::reset);
    connect(&m_focus, &ChartFocus::pinnedChanged, this, &LegendHeader::followPins);
    // Called once here so the highlight parts and Escape start out matching the current pins.
    followPins();
}

QString LegendHeader::countText(qsizetype count)
{
    // A count of 1 reads "1 ticker · ranked by return" and 3 reads "3 tickers · ranked by return".
    return QStringLiteral("%1 ticker%2 · ranked by return").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void LegendHeader::setCount(qsizetype count)
{
    m_count->setText(countText(count));
    // The count keeps its words; the hints give way before it.
    m_count->setMinimumWidth(m_count->sizeHint().width());
}

void LegendHeader::setEditable(bool editable)
{
    m_benchmarkHint->setVisible(editable);
}

void LegendHeader::followPins()
{
    const qsizetype pinned = m_focus.pinned().size();
    m_highlighted->setText(QStringLiteral("%1 highlighted").arg(pinned));
    // The minimum width follows each new text so the number is never elided.
    m_highlighted->setMinimumWidth(m_highlighted->sizeHint().width());
    m_highlighted->setVisible(pinned > 0);
    m_reset->setVisible(pinned > 0);
    m_escape->setEnabled(pinned > 0);
}

QString LegendHeader::shownCount() const { return m_count->text(); }
// isHidden reports the widget's own visibility setting even before the window is shown, whereas
// isVisible would be false then.
bool LegendHeader::benchmarkHintShown() const { return !m_benchmarkHint->isHidden(); }
QString LegendHeader::highlightedText() const { return m_highlighted->isHidden() ? QString() : m_highlighted->text(); }
bool LegendHeader::resetShown() const { return !m_reset->isHidden(); }

} // namespace kv
