#pragma once

#include "model/HelpTopic.h"
#include "store/Store.h"

#include <QToolButton>

namespace kv {

// The question-mark button that opens a help topic through the store.
// A stand-in until the help sheets exist: it sets Store.helpTopic.
class HelpButton : public QToolButton {
    Q_OBJECT
public:
    HelpButton(Store &store, HelpTopic topic, int size, QWidget *parent = nullptr);
    HelpTopic topic() const { return m_topic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HelpTopic m_topic;
    int m_size;
};

} // namespace kv
