/*
 * Watches focus changes, window activation and selection changes of one main window, and on each
 * one defers a check to the next turn of the event loop. The check does nothing while the window
 * is inactive, a popup or modal is open, or a visible widget of this window has the focus;
 * otherwise target picks where the focus goes. The set of known list ids lets selectionChanged
 * tell a list that was just made from one that already existed.
 */
#include "ui/shell/FocusKeeper.h"

#include "store/Store.h"
#include "ui/common/VisualTabOrder.h"
#include "ui/page/ComparisonView.h"
#include "ui/page/TickerInput.h"
#include "ui/shell/SidebarRows.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace kv {

FocusKeeper::FocusKeeper(QWidget &window, Store &store, QWidget &sidebar, std::function<QWidget *()> detail)
    : QObject(&window), m_window(window), m_store(store), m_sidebar(sidebar), m_detail(std::move(detail))
{
    // Lists present at construction count as known, so selecting one of them never pulls the focus
    // into its ticker field.
    for (const ComparisonList &list : m_store.lists())
        m_knownLists.insert(list.id);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Looked at once the change is over: a replaced page is gone by then.
        if (!now || !now->isVisible())
            QTimer::singleShot(0, this, &FocusKeeper::check);
    });
    connect(&m_store, &Store::selectionChanged, this, &FocusKeeper::selectionChanged);
    // Back from a dialog (renaming), the control that had the focus may be gone.
    m_window.installEventFilter(this);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &FocusKeeper::check);
    return QObject::eventFilter(watched, event);
}

QWidget *FocusKeeper::tickerField() const
{
    const auto &selection = m_store.selection();
    const auto list = selection ? m_store.list(*selection) : std::nullopt;
    // Only an empty, editable, selected list offers its field, and the field must also be on a
    // ComparisonView page, editable and visible.
    if (!list || !list->tickers.isEmpty() || m_store.currentAccess() != ListAccess::editable)
        return nullptr;
    auto *page = qobject_cast<ComparisonView *>(m_detail());
    auto *input = page ? page->findChild<TickerInput *>() : nullptr;
    return input && input->editable() && input->field()->isVisible() ? input->field() : nullptr;
}

QWidget *FocusKeeper::target() const
{
    if (QWidget *field = tickerField())
        return field;
    for (SelectableRow *row : m_sidebar.findChildren<SelectableRow *>())
        if (row->isSelected() && row->isVisible())
            return row;
    QWidget *detail = m_detail();
    // With no detail, or a detail with nothing in its tab order, this returns nullptr and check
    // leaves the focus alone.
    return detail ? visualTabOrder(*detail).value(0) : nullptr;
}

void FocusKeeper::check()
{
    if (!m_window.isActiveWindow() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    const QWidget *now = QApplication::focusWidget();
    if (now && now->isVisible() && now->window() == &m_window)
        return;
    if (QWidget *to = target())
        to->setFocus(Qt::OtherFocusReason);
}

void FocusKeeper::selectionChanged()
{
    // The set is rebuilt from the store's lists on each call, so deleted lists drop out of it.
    // Example: known is {A}, then B is made and selected; B is not in the old set, so its field is
    // focused, and from then on B is known.
    const QSet<QUuid> known = std::exchange(m_knownLists, {});
    for (const ComparisonList &list : m_store.lists())
        m_knownLists.insert(list.id);
    const auto &selection = m_store.selection();
    const auto list = selection ? m_store.list(*selection) : std::nullopt;
    if (!list || known.contains(list->id))
        return;
    // A list just made: its first step is typing tickers. The page is
    // shown by now; its field takes the keys once laid out.
    QTimer::singleShot(0, this, [this] {
        // Checked again after the delay, since the page or the window's activation may have
        // changed in the meantime.
        if (QWidget *field = tickerField(); field && m_window.isActiveWindow())
            field->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace kv
