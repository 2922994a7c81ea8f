#pragma once

#include <QLayout>
#include <QList>

namespace kv {

// Lays its children out left to right at their size hints and wraps to a
// new row when the next child would overflow the width, like words in a
// paragraph. Rows are left-aligned; children are centred vertically in their
// row and never stretched or compressed. The first child of a row is always
// taken, so a child wider than the layout overflows to the right. Its height
// depends on its width (heightForWidth), so a parent layout gives it the
// height its rows need. Hidden children take no place. Contents margins
// start at 0.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    FlowLayout(qreal spacing, qreal lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Horizontal gap between neighbours of one row.
    qreal itemSpacing() const { return m_spacing; }
    void setItemSpacing(qreal spacing);
    // Vertical gap between rows.
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);

    // QLayout's integer spacing is the horizontal gap.
    int spacing() const override;
    void setSpacing(int spacing) override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // Every child on one row.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Row {
        QList<int> indices;
        qreal y = 0;
        qreal width = 0;
        qreal height = 0;
    };
    QList<Row> arrange(qreal width) const;
    QSize idealSize(int index) const;
    QSize marginsSize() const;

    QList<QLayoutItem *> m_items;
    qreal m_spacing;
    qreal m_lineSpacing;
};

} // namespace kv
