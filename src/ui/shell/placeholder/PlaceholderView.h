#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kv {

// A plainly labelled stand-in for a view that is not built yet: its name,
// one line about what it shows, and room for a few plain controls. Each
// slot has its own subclass, so that the real view replaces exactly one class.
class PlaceholderView : public QFrame {
    Q_OBJECT
public:
    PlaceholderView(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    // Outside text is shown as plain text.
    void setDetail(const QString &text);

protected:
    // Where subclasses put their controls, below the labels. The labels and
    // controls sit centred unless the controls should take the height left.
    QVBoxLayout *content() const { return m_content; }
    void setContentExpands();

private:
    QVBoxLayout *m_layout;
    QLabel *m_title;
    QLabel *m_detail;
    QVBoxLayout *m_content;
};

} // namespace kv
