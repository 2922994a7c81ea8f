#pragma once

#include <QString>
#include <QWidget>

namespace kv {

// The large symbol of an empty state, in the secondary colour.
class EmptyStateSymbol : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateSymbol(QString name, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

} // namespace kv
