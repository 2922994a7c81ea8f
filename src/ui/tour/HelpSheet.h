#pragma once

#include "model/HelpTopic.h"

#include <QWidget>

class QPushButton;

namespace kv {

// The help sheet of one topic: header, summary, details, the optional
// example, why it matters, and "Take the Tour" and "Done" (the default
// button, so Return presses it). 460 points wide; as tall as its text.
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

} // namespace kv
