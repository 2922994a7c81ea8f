/*
 * Shows the beta and internal switches of a FeatureFlags object as two check boxes, plus one row
 * per feature with a status dot, its title and its access level. The check boxes write to the
 * flags, and the flags' switchesChanged signal calls refresh, which sets the boxes back from the
 * flags and repaints every dot. Each dot reads the flags itself when it paints, so a repaint is
 * all it needs. Secondary text is recoloured from the palette once at construction and again on
 * every palette change.
 */
#include "ui/shell/FeatureFlagsSection.h"

#include "model/Palette.h"
#include "store/FeatureFlags.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {

const char *const footerText =
    "From brookfolio-frontend/features/mac.csv. Only this dev app can turn on beta and internal "
    "features; the shipped app never shows them.";

// A filled 7-point circle: positive when the row's feature is on.
class StatusDot : public QWidget {
public:
    StatusDot(const FeatureFlags &flags, FeatureAccess access, QWidget *parent)
        : QWidget(parent), m_flags(flags), m_access(access)
    {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A feature that is on gets the palette's positive colour. One that is off gets the
        // placeholder text colour at 40% of its alpha, so an off dot is fainter than placeholder
        // text.
        QColor colour = Palette::positive();
        if (!m_flags.isEnabled(m_access)) {
            colour = palette().color(QPalette::PlaceholderText);
            colour.setAlphaF(colour.alphaF() * 0.4f);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const FeatureFlags &m_flags;
    FeatureAccess m_access;
};

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFont pixelFont(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Uses the shared flags object; the other constructor takes the one it is given.
FeatureFlagsSection::FeatureFlagsSection(QWidget *parent) : FeatureFlagsSection(FeatureFlags::shared(), parent) {}

FeatureFlagsSection::FeatureFlagsSection(FeatureFlags &flags, QWidget *parent) : QWidget(parent), m_flags(flags)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);

    auto *header = plainLabel(tr("Feature Flags"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    outer->addWidget(header);

    auto *box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto *content = new QVBoxLayout(box);
    content->setSpacing(8);

    m_beta = new QCheckBox(tr("Beta features"), box);
    m_internal = new QCheckBox(tr("Internal features"), box);
    content->addWidget(m_beta);
    content->addWidget(m_internal);
    // refresh sets these boxes from the flags, which emits toggled; the comparison stops that echo
    // from calling the setter again with the value it already has.
    connect(m_beta, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_flags.betaEnabled())
            m_flags.setBetaEnabled(on);
    });
    connect(m_internal, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_flags.internalEnabled())
            m_flags.setInternalEnabled(on);
    });

    const QFont caption = pixelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10);
    for (const FeatureFlags::Row &row : m_flags.rows()) {
        auto *line = new QWidget(box);
        // Each row widget is named by the feature's key, and its description is HTML-escaped
        // before it goes into the tooltip paragraph.
        line->setObjectName(row.key);
        if (!row.description.isEmpty())
            a11y::setRichToolTip(line, QStringLiteral("<p>%1</p>").arg(row.description.toHtmlEscaped()));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *dot = new StatusDot(m_flags, row.access, line);
        m_dots.push_back(dot);
        layout->addWidget(dot, 0, Qt::AlignVCenter);
        layout->addWidget(plainLabel(row.title, line), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        // The access caption is a secondary label, so applyColours recolours it along with the
        // footer.
        auto *access = plainLabel(rawValue(row.access), line);
        access->setFont(caption);
        m_secondaryLabels.push_back(access);
        layout->addWidget(access, 0, Qt::AlignVCenter);
        content->addWidget(line);
    }
    outer->addWidget(box);

    auto *footer = plainLabel(QString::fromUtf8(footerText), this);
    footer->setWordWrap(true);
    footer->setFont(pixelFont(footer->font(), 12));
    m_secondaryLabels.push_back(footer);
    outer->addWidget(footer);

    connect(&m_flags, &FeatureFlags::switchesChanged, this, &FeatureFlagsSection::refresh);
    applyColours();
    refresh();
}

void FeatureFlagsSection::refresh()
{
    m_beta->setChecked(m_flags.betaEnabled());
    m_internal->setChecked(m_flags.internalEnabled());
    // The dots keep no state of their own; update only schedules a repaint that reads the flags
    // again.
    for (QWidget *dot : m_dots)
        dot->update();
}

void FeatureFlagsSection::applyColours()
{
    const QColor secondary = style::placeholder(this);
    for (QLabel *label : m_secondaryLabels) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary);
        label->setPalette(p);
    }
}

void FeatureFlagsSection::changeEvent(QEvent *event)
{
    // style::placeholder takes its colour from this widget, so a new palette means the labels must
    // be recoloured; the base handler still runs afterwards.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

} // namespace kv
