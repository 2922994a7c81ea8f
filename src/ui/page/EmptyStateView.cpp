/*
 * Builds an empty-state block: a symbol, a bold plain-text title, a wrapped description and, when
 * given an action, a button that runs it. Stretches above and below keep the group vertically
 * centred in whatever height the block gets. The title and description can be read back, and
 * setDetail puts a rich tooltip on the description.
 */
#include "ui/page/EmptyStateView.h"

#include "ui/common/KeyboardFocus.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/page/EmptyStateSymbol.h"
#include "ui/common/PageStyle.h"
#include "ui/common/TextContrast.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

EmptyStateView::EmptyStateView(const QString &symbol, const QString &title, const QString &description,
                               const QString &actionTitle, std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_title(new QLabel(this)), m_description(new QLabel(this))
{
    setObjectName(QStringLiteral("EmptyState"));
    setMinimumHeight(minimumBlockHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(new EmptyStateSymbol(symbol, this), 0, Qt::AlignHCenter);

    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title);

    m_description->setTextFormat(Qt::PlainText);
    m_description->setText(description);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignHCenter);
    style::followTextColour(m_description, style::placeholder);
    // An empty description is hidden so the layout skips it and adds no spacing gap for it.
    m_description->setVisible(!description.isEmpty());
    layout->addWidget(m_description);

    // Without a callable action no button is made and actionTitle is ignored.
    if (action) {
        m_button = new QPushButton(actionTitle, this);
        m_button->setAutoDefault(false);
        clickOnReturn(m_button);
        // The lambda holds its own copy of the action, so the button keeps working after the
        // constructor returns.
        connect(m_button, &QPushButton::clicked, this, [action] { action(); });
        layout->addSpacing(4);
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::description() const
{
    return m_description->text();
}

void EmptyStateView::setDetail(const QString &detail)
{
    m_detail = detail;
    // An empty detail clears the tooltip.
    a11y::setRichToolTip(m_description, detail.isEmpty() ? QString() : style::plainTooltip(detail));
}

} // namespace kv
