#include "ui/page/PageBlocks.h"

#include "model/Palette.h"
#include "ui/common/ContinuousRect.h"
#include "ui/page/PageStyle.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QRegion>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kv {

namespace {

const QColor orange(255, 149, 0);

// One line of text, cut with an ellipsis when it does not fit.
class ElidedText : public QWidget {
public:
    explicit ElidedText(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFont(style::font(13));
    }
    void setText(const QString &text)
    {
        m_text = text;
        setToolTip(style::plainTooltip(text));
        update();
    }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(style::primary(this));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

// A skeleton tile of the summary strip.
class Tile : public QWidget {
public:
    explicit Tile(QWidget *parent) : QWidget(parent) { setFixedHeight(62); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style::roundedRect(p, rect(), 12, style::primary(this, 0.05));
    }
};

} // namespace

Card::Card(int padding, QWidget *content, QWidget *parent) : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (content)
        setContent(content);
}

void Card::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void Card::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Children are clipped to the rounded corners.
    setMask(QRegion(continuousRoundedRect(rect(), 16).toFillPolygon().toPolygon()));
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style::roundedRect(p, rect(), 16, style::windowBackground(this, 0.82), style::primary(this, 0.07));
}

Banner::Banner(const QString &text, std::function<void()> action, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 7);
    row->setSpacing(8);
    row->addWidget(style::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), orange, 14, this));
    auto *view = new ElidedText(this);
    m_textView = view;
    row->addWidget(view, 1);
    m_retry = new QPushButton(tr("Retry"), this);
    m_retry->setFont(style::font(11));
    m_retry->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_retry);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setText(text);
    setAction(std::move(action));
}

void Banner::setText(const QString &text)
{
    m_text = text;
    static_cast<ElidedText *>(m_textView)->setText(text);
}

void Banner::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    m_retry->setVisible(bool(m_action));
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    style::roundedRect(p, rect(), 10, style::withAlpha(orange, 0.1));
}

LoadingPlaceholder::LoadingPlaceholder(int count, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (int i = 0; i < 4; ++i)
        tiles->addWidget(new Tile(this), 1);
    column->addLayout(tiles);

    auto *inside = new QWidget;
    auto *stack = new QVBoxLayout(inside);
    stack->setSpacing(10);
    stack->addStretch();
    auto *spinner = new QProgressBar(inside);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    stack->addWidget(spinner, 0, Qt::AlignHCenter);
    m_label = style::plainLabel({}, style::font(13), inside);
    style::followTextColour(m_label, style::secondary);
    stack->addWidget(m_label, 0, Qt::AlignHCenter);
    stack->addStretch();
    auto *card = new Card(16, inside, this);
    card->setFixedHeight(380);
    column->addWidget(card);
    column->addStretch();

    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(1.0);
    setGraphicsEffect(opacity);
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(1800); // 0.9 s each way
    m_pulse->setStartValue(1.0);
    m_pulse->setKeyValueAt(0.5, 0.6);
    m_pulse->setEndValue(1.0);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, opacity,
            [opacity](const QVariant &v) { opacity->setOpacity(v.toDouble()); });
    setCount(count);
}

QString LoadingPlaceholder::text(int count)
{
    return QStringLiteral("Loading %1 ticker%2…").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

void LoadingPlaceholder::setCount(int count) { m_label->setText(text(count)); }
QString LoadingPlaceholder::shownText() const { return m_label->text(); }

void LoadingPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse->start();
}

void LoadingPlaceholder::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse->stop();
}

void BackdropGradient::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const auto glow = [&p, this](QPointF centre, QColor colour, qreal opacity, qreal from, qreal to) {
        QRadialGradient g(centre, to);
        g.setColorAt(from / to, style::withAlpha(colour, opacity));
        g.setColorAt(0, style::withAlpha(colour, opacity));
        g.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), g);
    };
    glow(rect().topLeft(), Palette::brand(), 0.1, 20, 700);
    glow(rect().bottomRight(), QColor(42, 183, 202), 0.06, 20, 600);
}

} // namespace kv
