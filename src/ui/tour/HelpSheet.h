#pragma once

#include "model/HelpTopic.h"

#include <QDialog>
#include <QWidget>

class QPushButton;

namespace kv {

// The help sheet of one topic: header, summary, details, the optional
// example, why it matters, and "Take the Tour" and "Done". 460 points wide;
// as tall as its text. HelpSheetDialog shows it.
class HelpSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 460;

    explicit HelpSheet(HelpTopic topic, QWidget *parent = nullptr);

    HelpTopic topic() const { return m_topic; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *tourButton() const { return m_tour; }

signals:
    void doneRequested();
    void tourRequested();

private:
    HelpTopic m_topic;
    QPushButton *m_done;
    QPushButton *m_tour;
};

// The help sheet in a window-modal dialog: a dialog's frame (no minimise or
// maximise), opened with "Done" focused and the default button, so Return
// closes it as "Done" does, also after Tab has moved through the buttons.
// "Take the Tour" closes it first and then asks for the tour.
class HelpSheetDialog : public QDialog {
    Q_OBJECT
public:
    HelpSheetDialog(HelpTopic topic, QWidget *parent);

    HelpSheet *sheet() const { return m_sheet; }

signals:
    // After the dialog has closed.
    void tourRequested();

private:
    HelpSheet *m_sheet;
};

} // namespace kv
