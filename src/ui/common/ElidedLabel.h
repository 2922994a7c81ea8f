#pragma once

#include <QColor>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace kv {

// A label for outside text: always plain text, on at most `maxLines` lines,
// the rest elided. Its colour is worked out from the palette at each paint,
// so it follows appearance changes.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const QPalette &)>;

    explicit ElidedLabel(QWidget *parent = nullptr);
    ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColour(Colour colour);
    void setMaxLines(int lines);
    void setElideMode(Qt::TextElideMode mode);
    void setAlignment(Qt::Alignment alignment);

    // The lines as drawn at the current width.
    QStringList shownLines() const;

    // Breaks `text` into at most `maxLines` lines of at most `width`; line
    // breaks in the text count as spaces. The last line is elided when text
    // is left over; a single line is elided with `mode`.
    static QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines,
                             Qt::TextElideMode mode = Qt::ElideRight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    Colour m_colour;
    int m_maxLines = 1;
    Qt::TextElideMode m_mode = Qt::ElideRight;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace kv
