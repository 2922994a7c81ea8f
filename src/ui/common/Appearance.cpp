/*
 * Switches the whole application between the dark appearance and the style and palette it started
 * with. follow records Qt's initial style name and palette on its first call only. Later calls can
 * then restore them after forceDark has replaced both with Fusion and darkPalette. isDark defers
 * to Palette's own test on a widget's palette.
 */
#include "ui/common/Appearance.h"

#include "model/Palette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

namespace kv::Appearance {

bool isDark(const QWidget &widget) { return Palette::isDark(widget.palette()); }

QPalette darkPalette()
{
    const QColor window(0x1E, 0x1E, 0x1E);
    const QColor base(0x28, 0x28, 0x28);
    const QColor button(0x3A, 0x3A, 0x3C);
    const QColor text(0xEB, 0xEB, 0xF0);
    const QColor disabledText(0x7A, 0x7A, 0x80);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x2F, 0x2F, 0x31));
    p.setColor(QPalette::ToolTipBase, QColor(0x32, 0x32, 0x34));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4C));
    p.setColor(QPalette::Midlight, QColor(0x3F, 0x3F, 0x41));
    p.setColor(QPalette::Mid, QColor(0x2C, 0x2C, 0x2E));
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x15));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, Palette::brand());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6E, 0x8B, 0xF0));
    p.setColor(QPalette::LinkVisited, QColor(0x9A, 0x7B, 0xE8));
    // The setColor calls without a group filled every group. This loop then overrides only the
    // Disabled group of the three text roles, greying disabled text.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

namespace {

// What Qt gave the application, before the desktop's dark choice replaced it.
struct Original {
    QString style;
    QPalette palette;
};
std::optional<Original> &original()
{
    static std::optional<Original> kept;
    return kept;
}

} // namespace

void follow(QApplication &app, bool dark)
{
    // Recorded before any change, so the first call captures what Qt chose even when that call
    // asks for dark.
    if (!original())
        original() = Original{app.style()->name(), QApplication::palette()};
    if (dark) {
        forceDark(app);
        return;
    }
    // The style is recreated by name only when it differs. If the factory knows no style by that
    // name, the current style stays, and the palette is still restored.
    if (app.style()->name() != original()->style)
        if (QStyle *style = QStyleFactory::create(original()->style))
            app.setStyle(style);
    app.setPalette(original()->palette);
}

void forceDark(QApplication &app)
{
    // If Fusion cannot be created, the style is left as it is and only the palette changes.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(darkPalette());
}

} // namespace kv::Appearance
