/*
 * Builds a small hint row: a SymbolMark that paints a named symbol in the brand colour, beside an
 * ElidedLabel in a faded text colour, in a horizontal layout with the given leading padding.
 */
#include "ui/common/UsageHint.h"

#include "model/Palette.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/SystemFont.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

SymbolMark::SymbolMark(const QString &symbol, int size, Colour colour, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_colour(std::move(colour))
{
    // Square and fixed in size. The colour callback is kept and called on each paint with the
    // current palette, so a palette change shows at the next repaint.
    setFixedSize(size, size);
}

void SymbolMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Symbol::paint(p, m_symbol, QRectF(rect()), m_colour(palette()));
}

UsageHint::UsageHint(const QString &text, const QString &symbol, int leadingPadding, QWidget *parent)
    : QWidget(parent),
      m_mark(new SymbolMark(symbol, 11, [](const QPalette &) { return Palette::brand(); }, this)),
      m_text(new ElidedLabel(text, systemFont(font(), 12.5, QFont::Medium),
                             [](const QPalette &p) {
                                 QColor colour = p.color(QPalette::WindowText);
                                 // The window-text colour with its alpha scaled by 0.75, so an
                                 // opaque text colour becomes 75% and a half-transparent one
                                 // 37.5%.
                                 colour.setAlphaF(colour.alphaF() * 0.75f);
                                 return colour;
                             },
                             this))
{
    auto *row = new QHBoxLayout(this);
    // Only the left margin is set.
    row->setContentsMargins(leadingPadding, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    // Stretch 1 gives the text all spare width while the mark keeps its fixed size.
    row->addWidget(m_text, 1, Qt::AlignVCenter);
}

QString UsageHint::text() const { return m_text->text(); }

} // namespace kv
