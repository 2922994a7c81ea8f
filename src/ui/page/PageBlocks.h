#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace kv {

// The page's rounded container: its content inset by `padding`, on a softly
// shadowed card that fills the space offered.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(int padding, QWidget *content = nullptr, QWidget *parent = nullptr);
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content = nullptr;
};

// The orange warning strip: one line of text, cut to fit, and a "Retry"
// button only when there is an action.
class Banner : public QWidget {
    Q_OBJECT
public:
    explicit Banner(const QString &text, std::function<void()> action = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void setAction(std::function<void()> action);
    QPushButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::function<void()> m_action;
    QWidget *m_textView = nullptr;
    QPushButton *m_retry = nullptr;
};

// The pulsing skeleton shown while a list's first comparison loads.
class LoadingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPlaceholder(int count, QWidget *parent = nullptr);
    void setCount(int count);
    static QString text(int count);
    QString shownText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QVariantAnimation *m_pulse = nullptr;
};

// The tinted backdrop behind the whole page.
class BackdropGradient : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kv
