#include "ui/page/ListTitle.h"

#include "model/Palette.h"
#include "ui/common/KeyClaim.h"
#include "ui/common/PageStyle.h"
#include "ui/common/PaintedAccessible.h"
#include "ui/common/TextContrast.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>

namespace kv {

namespace {

QFont titleFont() { return style::font(28, QFont::Bold); }

// The field's outline while renaming.
class EditorFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style::roundedRect(p, rect(), 8, Qt::NoBrush, style::withAlpha(Palette::brand(), 0.6), 1.5);
    }
};

// The name on one line, cut with "…" when the header runs short; it asks
// for no more width than a few letters.
class TitleText : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("W…")), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

} // namespace

ListTitle::ListTitle(Store &store, bool editable, QWidget *parent)
    : QWidget(parent), m_store(store), m_editable(editable)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_title = new TitleText(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(titleFont());
    m_title->installEventFilter(this);
    m_stack->addWidget(m_title);

    m_editor = new EditorFrame(this);
    m_editor->setMaximumWidth(520);
    auto *row = new QHBoxLayout(m_editor);
    row->setContentsMargins(6, 0, 6, 0);
    m_field = new QLineEdit(m_editor);
    m_field->setFrame(false);
    m_field->setFont(titleFont());
    m_field->setPlaceholderText(tr("List name"));
    m_field->setAccessibleName(tr("List name"));
    QPalette fp = m_field->palette();
    fp.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fp);
    style::followPlaceholderColour(m_field, style::placeholder);
    m_field->installEventFilter(this);
    // Escape gives up the rename before any shortcut of the window sees it.
    claimKeys(
        m_field, [this](const QKeyEvent &key) { return m_editing && key.key() == Qt::Key_Escape; },
        [this](const QKeyEvent &) { cancel(); });
    row->addWidget(m_field);
    m_stack->addWidget(m_editor);
    connect(m_field, &QLineEdit::returnPressed, this, &ListTitle::commit);

    connect(&m_store, &Store::selectionChanged, this, &ListTitle::follow);
    connect(&m_store, &Store::listsChanged, this, &ListTitle::follow);
    follow();
}

// As wide as the form shown: the hidden field takes no room beside a short title.
QSize ListTitle::sizeHint() const
{
    return m_stack->currentWidget()->sizeHint();
}

QSize ListTitle::minimumSizeHint() const
{
    return m_stack->currentWidget()->minimumSizeHint();
}

void ListTitle::setEditable(bool editable)
{
    m_editable = editable;
    follow();
}

QString ListTitle::draft() const { return m_field->text(); }

QString ListTitle::tooltipText() const
{
    return m_editable ? m_name + QStringLiteral("\nDouble-click to rename") : m_name;
}

void ListTitle::follow()
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    const std::optional<QUuid> id = list ? std::optional(list->id) : std::nullopt;
    // Another list selected while renaming: give up without renaming.
    if (id != m_listID && m_editing)
        setEditing(false);
    m_listID = id;
    m_name = list ? list->name : QString();
    m_title->setText(m_name);
    a11y::setRichToolTip(m_title, style::plainTooltip(tooltipText()));
}

void ListTitle::beginEditing()
{
    if (!m_editable || !m_listID)
        return;
    m_field->setText(m_name);
    setEditing(true);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void ListTitle::setEditing(bool editing)
{
    m_editing = editing;
    m_stack->setCurrentWidget(editing ? m_editor : static_cast<QWidget *>(m_title));
    updateGeometry();
}

void ListTitle::commit()
{
    if (!m_editing)
        return;
    setEditing(false);
    if (m_listID)
        m_store.rename(*m_listID, m_field->text());
}

void ListTitle::commitAfterClick()
{
    // The click that took the focus may select another list (the sidebar
    // selects on press or release): decide once the click is over, so that
    // a change of list ends editing without renaming either list.
    if (!m_editing)
        return;
    const std::optional<QUuid> id = m_listID;
    QPointer<ListTitle> self(this);
    const auto decide = [self, id] {
        if (self && self->m_editing && self->m_listID == id)
            self->commit();
    };
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return QTimer::singleShot(0, this, decide);
    auto *wait = new QTimer(this);
    wait->setInterval(15);
    connect(wait, &QTimer::timeout, this, [wait, decide, this] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        wait->deleteLater();
        QTimer::singleShot(0, this, decide);
    });
    wait->start();
}

void ListTitle::cancel()
{
    if (m_editing)
        setEditing(false);
}

bool ListTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::MouseButtonDblClick) {
        beginEditing();
        return true;
    }
    if (watched == m_field) {
        if (event->type() == QEvent::FocusOut) {
            // The window losing activation or a menu opening is no decision to save.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                commitAfterClick();
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv
