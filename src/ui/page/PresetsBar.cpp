#include "ui/page/PresetsBar.h"

#include "model/Palette.h"
#include "ui/common/FlowLayout.h"
#include "ui/page/HelpButton.h"
#include "ui/page/PageStyle.h"
#include "ui/page/PillButton.h"
#include "ui/page/ScenarioMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kv {

namespace {

// One capsule holding a group's presets side by side.
class Track : public QWidget {
public:
    explicit Track(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(3, 3, 3, 4);
        row->setSpacing(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
        style::capsule(p, box.translated(0, 1), QColor(0, 0, 0, 15));
        style::capsule(p, box, style::windowBackground(this), style::primary(this, 0.13));
    }
};

PillButton::Look presetLook(const QWidget *w, bool selected)
{
    PillButton::Look look;
    look.font = style::font(12, QFont::DemiBold);
    look.padding = QMargins(9, 6, 9, 6);
    look.text = selected ? QColor(Qt::white) : QColor();  // else the palette's, when painting
    look.fill = selected ? style::brandGradient(QRectF(0, 0, 1, 26)) : QBrush(Qt::NoBrush);
    return look;
}

} // namespace

const std::array<QList<Timeframe>, 4> &PresetsBar::groups()
{
    using T = Timeframe;
    static const std::array<QList<Timeframe>, 4> table = {
        QList<T>{T::oneDay, T::twoDay, T::threeDay},
        QList<T>{T::oneWeek, T::fifteenDay, T::oneMonth, T::twoMonth, T::threeMonth, T::sixMonth, T::nineMonth, T::ytd},
        QList<T>{T::oneYear, T::twoYear, T::threeYear, T::fourYear, T::fiveYear, T::sevenYear},
        QList<T>{T::tenYear, T::fifteenYear, T::twentyYear, T::twentyFiveYear, T::thirtyYear, T::thirtyFiveYear,
                 T::fortyYear},
    };
    return table;
}

QString PresetsBar::tooltip(Timeframe t)
{
    return isIntraday(t) ? rawValue(t) + QStringLiteral(" · 15-minute intraday") : rawValue(t);
}

PresetsBar::PresetsBar(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *flow = new FlowLayout(6, 6, this);

    auto *caption = style::plainLabel(QStringLiteral("▦  PERIOD"), style::font(11, QFont::Bold), this);
    QFont f = caption->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caption->setFont(f);
    caption->setFixedHeight(34);
    caption->setContentsMargins(0, 0, 2, 0);
    style::setTextColour(caption, Palette::brand());
    flow->addWidget(caption);

    m_scenarioMenu = new ScenarioMenu(this);
    m_scenarioMenu->setOnSelect([this](const Scenario &s) { m_store.setScenario(s); });
    flow->addWidget(m_scenarioMenu);
    auto *help = new HelpButton(store, HelpTopic::scenarios, 13, this);
    flow->addWidget(help);

    for (const QList<Timeframe> &group : groups()) {
        auto *track = new Track(this);
        for (const Timeframe t : group) {
            auto *button = new PillButton(rawValue(t), track);
            button->setToolTip(tooltip(t));
            button->setLook(presetLook(this, false));
            connect(button, &PillButton::clicked, this, [this, t] { m_store.setTimeframe(t); });
            track->layout()->addWidget(button);
            m_buttons.insert(t, button);
        }
        flow->addWidget(track);
    }

    connect(&m_store, &Store::selectionChanged, this, &PresetsBar::follow);
    connect(&m_store, &Store::listsChanged, this, &PresetsBar::follow);
    connect(&m_store, &Store::viewPeriodsChanged, this, &PresetsBar::follow);
    follow();
}

int PresetsBar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

std::optional<QString> PresetsBar::scenario() const { return m_scenarioMenu->selected(); }

void PresetsBar::follow()
{
    const auto list = m_store.selection() ? m_store.list(*m_store.selection()) : std::nullopt;
    m_scenarioMenu->setSelected(list ? list->scenario : std::nullopt);
    setSelected(list && !list->rangeStart ? std::optional(list->preset) : std::nullopt);
}

void PresetsBar::setSelected(std::optional<Timeframe> t)
{
    if (t == m_selected)
        return;
    if (m_selected)
        m_buttons.value(*m_selected)->setLook(presetLook(this, false));
    m_selected = t;
    if (m_selected)
        m_buttons.value(*m_selected)->setLook(presetLook(this, true));
}

} // namespace kv
