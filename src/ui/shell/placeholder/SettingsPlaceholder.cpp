#include "ui/shell/placeholder/SettingsPlaceholder.h"

namespace kv {

SettingsPlaceholder::SettingsPlaceholder(QWidget *parent) : PlaceholderView(QStringLiteral("Settings"), parent)
{
    setDetail(QStringLiteral("Account, multi-period grid and support"));
}

} // namespace kv
