#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace kv {

class ElidedLabel;

// A drawn system symbol of a fixed size in one colour, worked out from the
// palette when it paints.
class SymbolMark : public QWidget {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const QPalette &)>;
    SymbolMark(const QString &symbol, int size, Colour colour, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    Colour m_colour;
};

// A short usage hint: a brand-coloured symbol (11 points) and a text
// (12.5 points, medium, the text colour at 0.75), 4 points apart, the text
// cut short when space runs out.
class UsageHint : public QWidget {
    Q_OBJECT
public:
    UsageHint(const QString &text, const QString &symbol, int leadingPadding = 0, QWidget *parent = nullptr);
    QString text() const;
    QString symbol() const { return m_mark->symbol(); }

private:
    SymbolMark *m_mark;
    ElidedLabel *m_text;
};

} // namespace kv
