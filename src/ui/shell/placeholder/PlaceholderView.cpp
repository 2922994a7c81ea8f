/*
 * Lays out a centred title, a detail line that appears only when it has text, and a content layout
 * for subclass controls, all between two stretches. setContentExpands can move the spare height
 * onto the content.
 */
#include "ui/shell/placeholder/PlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

PlaceholderView::PlaceholderView(const QString &title, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Item order is stretch, title, detail, content, stretch; setContentExpands relies on these
    // positions.
    auto *layout = m_layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPixelSize(15);
    m_title->setFont(font);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("placeholderDetail"));
    m_detail->setWordWrap(true);
    for (QLabel *label : {m_title, m_detail}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    // Hidden until setDetail gets non-empty text.
    m_detail->hide();
    m_content = new QVBoxLayout;
    m_content->setSpacing(6);
    layout->addLayout(m_content);
    layout->addStretch(1);
}

void PlaceholderView::setContentExpands()
{
    // Takes the stretch off both outer stretches and gives it to the content, the second-to-last
    // item, so the controls take the height left and the labels move to the top.
    m_layout->setStretch(0, 0);
    m_layout->setStretch(m_layout->count() - 1, 0);
    m_layout->setStretch(m_layout->count() - 2, 1);
}

QString PlaceholderView::title() const { return m_title->text(); }

QString PlaceholderView::detail() const { return m_detail->text(); }

void PlaceholderView::setDetail(const QString &text)
{
    m_detail->setText(text);
    // Empty text hides the label so that it takes no space.
    m_detail->setVisible(!text.isEmpty());
}

} // namespace kv
