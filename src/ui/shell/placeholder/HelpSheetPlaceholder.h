#pragma once

#include "model/HelpTopic.h"
#include "ui/shell/placeholder/PlaceholderView.h"

namespace kv {

// Stands in for the help sheet of one topic; "Done" asks to close it.
class HelpSheetPlaceholder : public PlaceholderView {
    Q_OBJECT
public:
    explicit HelpSheetPlaceholder(HelpTopic topic, QWidget *parent = nullptr);

    HelpTopic topic() const { return m_topic; }

signals:
    void doneRequested();

private:
    HelpTopic m_topic;
};

} // namespace kv
