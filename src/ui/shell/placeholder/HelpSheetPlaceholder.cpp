/*
 * Shows the help topic's raw value as its detail and a default "Done" button whose click is
 * forwarded as doneRequested; closing is left to the receiver.
 */
#include "ui/shell/placeholder/HelpSheetPlaceholder.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

HelpSheetPlaceholder::HelpSheetPlaceholder(HelpTopic topic, QWidget *parent)
    : PlaceholderView(QStringLiteral("Help"), parent), m_topic(topic)
{
    setDetail(rawValue(topic));
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    content()->addWidget(done, 0, Qt::AlignHCenter);
    connect(done, &QPushButton::clicked, this, &HelpSheetPlaceholder::doneRequested);
}

} // namespace kv
