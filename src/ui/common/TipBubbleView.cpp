#include "ui/common/SystemFont.h"
#include "ui/common/TipBubbleView.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/SymbolIcon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QLinearGradient brandGradient(const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Palette::brand().lighter(115));
    gradient.setColorAt(1, Palette::brand());
    return gradient;
}


// The bulb before a tip's title.
class Bulb : public QWidget {
public:
    explicit Bulb(QWidget *parent) : QWidget(parent) { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbol::paint(painter, u"lightbulb.fill", QRectF(rect()), Qt::white);
    }
};

// The rounded, gradient-filled body of a bubble.
class BubbleBody : public QWidget {
public:
    BubbleBody(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        painter.fillPath(continuousRoundedRect(r, m_radius), brandGradient(r));
    }

private:
    qreal m_radius;
};

QPushButton *gotItButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Got it"), parent);
    button->setObjectName(QStringLiteral("gotIt"));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(systemFont(button->font(), 12, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(255,255,255,56);"
                                         " border: none; border-radius: 10px; padding: 4px 12px; }"));
    return button;
}

QLabel *whiteLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

TipText tipText(Tip tip)
{
    switch (tip) {
    case Tip::starterTickers:
        return {QStringLiteral("We added a few starter tickers"),
                QStringLiteral("Your first list starts with four well-known stocks so there's something to compare. "
                               "Type or paste any symbols in this box to add your own, and remove a ticker with its ×."),
                false};
    case Tip::relatedTickers:
        return {QStringLiteral("Related tickers"),
                QStringLiteral("Kestrelview suggests similar stocks and funds as you add tickers. Click one to add it."),
                true};
    case Tip::periods:
        return {QStringLiteral("Change the period here"),
                QStringLiteral("Pick a preset from 1 day to 40 years, or a historical market scenario. "
                               "The chart and rankings update instantly."),
                false};
    }
    return {};
}

TipTriangle::TipTriangle(bool pointsUp, QWidget *parent) : QWidget(parent), m_pointsUp(pointsUp)
{
    setFixedSize(sizeHint());
}

void TipTriangle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.center().x(), r.bottom());
    path.closeSubpath();
    if (m_pointsUp) // turned about its centre
        path = QTransform().translate(r.center().x(), r.center().y()).rotate(180).translate(-r.center().x(), -r.center().y()).map(path);
    painter.fillPath(path, Palette::brand());
}

TipBubbleView::TipBubbleView(Tip tip, VerticalEdge arrowEdge, int inset, Tips &tips, QWidget *parent)
    : QWidget(parent), m_tip(tip), m_arrowEdge(arrowEdge), m_arrow(new TipTriangle(arrowEdge == VerticalEdge::top, this))
{
    setObjectName(QStringLiteral("TipBubble"));
    const TipText text = tipText(tip);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto *body = new BubbleBody(text.compact ? 10 : 12, this);
    QPushButton *gotIt = gotItButton(body);
    connect(gotIt, &QPushButton::clicked, this, [&tips, tip] { tips.dismiss(tip, true); });
    if (text.compact) {
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(12, 7, 8, 7);
        row->setSpacing(10);
        row->addWidget(new Bulb(body), 0, Qt::AlignVCenter);
        QLabel *line = whiteLabel(body);
        line->setFont(systemFont(font(), 12.5, QFont::Normal));
        line->setTextFormat(Qt::RichText);
        line->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;%2").arg(text.title.toHtmlEscaped(), text.body.toHtmlEscaped()));
        row->addWidget(line);
        row->addWidget(gotIt);
    } else {
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(14, 14, 14, 14);
        rows->setSpacing(6);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(6);
        titleRow->addWidget(new Bulb(body), 0, Qt::AlignVCenter);
        QLabel *title = whiteLabel(body);
        title->setTextFormat(Qt::PlainText);
        title->setFont(systemFont(font(), 13, QFont::DemiBold));
        title->setText(text.title);
        titleRow->addWidget(title);
        titleRow->addStretch();
        rows->addLayout(titleRow);
        QLabel *bodyText = whiteLabel(body);
        bodyText->setTextFormat(Qt::PlainText);
        bodyText->setFont(systemFont(font(), 12.5, QFont::Normal));
        QPalette faded = bodyText->palette();
        QColor white(Qt::white);
        white.setAlphaF(0.9);
        faded.setColor(QPalette::WindowText, white);
        bodyText->setPalette(faded);
        bodyText->setWordWrap(true);
        bodyText->setFixedWidth(300);
        bodyText->setText(text.body);
        rows->addWidget(bodyText);
        auto *buttonRow = new QHBoxLayout;
        buttonRow->setContentsMargins(0, 2, 0, 0);
        buttonRow->addStretch();
        buttonRow->addWidget(gotIt);
        rows->addLayout(buttonRow);
    }

    auto *arrowRow = [&] {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(inset, 0, 0, 0);
        row->addWidget(m_arrow);
        row->addStretch();
        return row;
    }();
    if (arrowEdge == VerticalEdge::top)
        stack->addLayout(arrowRow);
    stack->addWidget(body);
    if (arrowEdge == VerticalEdge::bottom)
        stack->addLayout(arrowRow);

    // On the body, so that the bubble as a whole can still fade.
    auto *shadow = new QGraphicsDropShadowEffect(body);
    shadow->setColor(QColor(0, 0, 0, 56));
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 6);
    body->setGraphicsEffect(shadow);
}

QPoint TipBubbleView::arrowPosition() const
{
    return m_arrow->pos();
}

} // namespace kv
