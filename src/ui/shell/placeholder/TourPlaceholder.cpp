#include "ui/shell/placeholder/TourPlaceholder.h"

namespace kv {

TourPlaceholder::TourPlaceholder(QWidget *parent) : PlaceholderView(QStringLiteral("Kestrelview Tour"), parent)
{
    setDetail(QStringLiteral("A guided tour of comparisons, rankings and widgets"));
}

} // namespace kv
