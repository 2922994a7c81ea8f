#pragma once

#include "ui/shell/QuickJumpMatch.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace kv {

class Defaults;
class QuickJumpTrigger;
class Store;

namespace quickjump {
class ResultList;
} // namespace quickjump

// How every opening of the quick-jump palette starts.
struct QuickJumpOptions {
    QString query;                // the text in the field (KESTRELVIEW_QUICKJUMP, ShellEnvironment::quickJumpQuery)
    Defaults *defaults = nullptr; // the sidebar's curated keys; none: Defaults::shared()
};

// The quick-jump palette: a dimmed layer over the main window's content with
// a panel in which the user types a few letters and opens one of the
// matching own lists or curated collections. Up and Down move the highlight
// (wrapping), Return or a click opens the highlighted entry, Escape or a
// click on the dimmed backdrop closes without opening anything.
//
// It is a child of the widget it covers, not a popup, so the typed text
// goes to its field while the main window keeps the focus. While shown it
// watches every key press of the application, in any window, for Up, Down
// and Escape (held Ctrl, Alt or Meta let a key through). A palette is made
// for one opening; presentQuickJump() makes a fresh one each time.
class QuickJumpPalette : public QWidget {
    Q_OBJECT
public:
    QuickJumpPalette(Store &store, QWidget *host, QuickJumpOptions options = {});
    ~QuickJumpPalette() override;

    QString query() const;
    // The highlighted entry's position in flatResults().
    int highlight() const { return m_highlight; }
    const quickjump::Results &results() const { return m_results; }
    // Own lists, then curated collections: the order the highlight moves in.
    QList<JumpTarget> flatResults() const;
    // The section headers as shown ("MY LISTS", "CURATED LISTS").
    QStringList sectionTitles() const;
    // Where an entry's row lies in this widget; empty when it is scrolled
    // out of sight or does not exist.
    QRect rowRect(int index) const;

    QLineEdit *field() const { return m_field; }
    QWidget *panel() const { return m_panel; }

    // Selects the entry (a curated one also opens its place in the sidebar)
    // and closes. Nothing happens without an entry.
    void open(const JumpTarget *target);

signals:
    // The palette asks to be closed: Escape, the backdrop, or an entry opened.
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Tab and Backtab stay in the palette's field while it is open.
    bool focusNextPrevChild(bool next) override;

private:
    void recompute();
    void setHighlight(int index);
    void submit();
    void layoutPanel();
    void followHost();
    bool handleKey(QEvent *event);
    void openCuratedPlace(const QString &collectionId);

    Store &m_store;
    Defaults &m_defaults;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_previousFocus;
    quickjump::Results m_results;
    int m_highlight = 0;
    bool m_monitoring = false;

    QWidget *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    quickjump::ResultList *m_list = nullptr;
};

// Shows a fresh palette over `content` each time the trigger's flag turns
// on and removes it when the flag turns off; the palette turns the flag off
// to close itself. Keyboard focus goes back where it was.
// Gives the palette's list of results its accessible interface.
void installQuickJumpAccessibility();

void presentQuickJump(QuickJumpTrigger &trigger, Store &store, QWidget *content, QuickJumpOptions options = {});

} // namespace kv
