#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kv {

// The standard empty-state block: a large symbol above a title, an optional
// description and an optional action button, centred in at least 360
// points of height. The description may be outside text: always plain.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumBlockHeight = 360;

    EmptyStateView(const QString &symbol, const QString &title, const QString &description = {},
                   const QString &actionTitle = {}, std::function<void()> action = {}, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString title() const;
    QString description() const;
    // Shown as the description's tooltip: what the toolkit said about a
    // failure that the description tells in plain words.
    void setDetail(const QString &detail);
    QString detail() const { return m_detail; }
    // The action button, if any.
    QPushButton *actionButton() const { return m_button; }

private:
    QString m_symbol;
    QLabel *m_title;
    QLabel *m_description;
    QPushButton *m_button = nullptr;
    QString m_detail;
};

} // namespace kv
