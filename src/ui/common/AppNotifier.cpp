/*
 * Routes a notification name to its matching signal on a single notifier that lives for the whole
 * process, then repeats the name through posted. A name that matches none returns before posted is
 * emitted.
 */
#include "ui/common/AppNotifier.h"

namespace kv {

AppNotifier &AppNotifier::shared()
{
    static AppNotifier *notifier = new AppNotifier;
    return *notifier;
}

void AppNotifier::post(QAnyStringView name)
{
    if (QAnyStringView::equal(name, notification::openQuickJump))
        emit openQuickJump();
    else if (QAnyStringView::equal(name, notification::focusTickerField))
        emit focusTickerField();
    else if (QAnyStringView::equal(name, notification::copyChartImage))
        emit copyChartImage();
    else
        return;
    emit posted(name.toString());
}

} // namespace kv
