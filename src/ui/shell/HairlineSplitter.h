#pragma once

#include <QSplitter>

namespace kv {

// A splitter whose handle shows as a hairline, the boundary between the
// sidebar and the detail; the line takes its colour when it paints.
class HairlineSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit HairlineSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};

} // namespace kv
