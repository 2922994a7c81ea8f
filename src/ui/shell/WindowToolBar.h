#pragma once

#include <QImage>
#include <QToolBar>

namespace kv {

// The window's toolbar, drawn as the style draws it. The style's gradient
// fill wakes the raster engine's threads at every frame of a resize; when
// the style's picture is the same in every column, a strip of it is made
// once per height and colours and laid across the toolbar.
class WindowToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit WindowToolBar(const QString &title, QWidget *parent = nullptr);

    // How many strips have been made and laid (one per height, ratio and colours).
    int stripsMade() const { return m_stripsMade; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct StripKey {
        int height = 0;
        qreal ratio = 0;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        int state = 0;
        int place = 0; // area, line and position within the line
        bool operator==(const StripKey &) const = default;
    };
    StripKey m_key;
    QImage m_strip; // null when the style's picture differs along the toolbar
    int m_stripsMade = 0;
};

} // namespace kv
