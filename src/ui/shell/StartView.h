#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;
class QLabel;

namespace kv {

// A large capsule button with a symbol before its title: filled with the
// brand colour and a soft brand shadow when prominent, lightly tinted
// otherwise. Hovering deepens the shadow or the tint at once. Keeps its
// ideal size; only the capsule takes clicks.
class StartButton : public QAbstractButton {
    Q_OBJECT
public:
    StartButton(const QString &title, const QString &symbol, bool prominent, QWidget *parent = nullptr);

    bool isProminent() const { return m_prominent; }
    bool isHovering() const { return m_hovering; }
    // The capsule's fill alpha (not prominent) and the shadow (prominent) now.
    qreal tintOpacity() const { return m_hovering ? 0.18 : 0.1; }
    qreal shadowOpacity() const { return m_hovering ? 0.45 : 0.3; }
    qreal shadowRadius() const { return m_hovering ? 10 : 6; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);
    void applyShadow();
    QFont labelFont() const;

    QString m_symbol;
    bool m_prominent;
    bool m_hovering = false;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
};

// The main window's detail while no list is shown: the brand mark, a
// greeting and two ways to begin.
class StartView : public QWidget {
    Q_OBJECT
public:
    StartView(std::function<void()> newList, std::function<void()> browseCurated, QWidget *parent = nullptr);

    StartButton *newListButton() const { return m_newList; }
    StartButton *browseCuratedButton() const { return m_browseCurated; }

    // What stands between the user and the curated lists (they are still
    // loading, or why they could not be loaded), and whether Retry helps.
    // Shown under the buttons once "Browse Curated Lists" was clicked.
    void setCuratedNotice(std::optional<QString> notice, bool retry);
    QLabel *curatedNotice() const { return m_notice; }
    QAbstractButton *retryButton() const { return m_retry; }

signals:
    void retryCuratedRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    StartButton *m_newList;
    StartButton *m_browseCurated;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_notice;
    QAbstractButton *m_retry;
    std::optional<QString> m_noticeText;
    bool m_canRetry = false;
    bool m_browsed = false;
    void showNotice();
};

} // namespace kv
