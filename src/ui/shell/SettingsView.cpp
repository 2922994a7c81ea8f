/*
 * Builds the settings form as a fixed-width column of sections. Each section is made by addSection
 * as an optional header, a rounded card of Rows separated by hairlines, and an optional footer.
 * The account section creates both its signed-in and signed-out panels up front, and showAccount
 * switches between them whenever the account service reports a status or email change. The support
 * section's copy button swaps its icon to a check mark through setCopiedEmail and back after a
 * timer. changeEvent redraws that icon when the palette or style changes, because the icon colour
 * comes from the palette.
 */
#include "ui/shell/SettingsView.h"

#include "ui/common/ListActions.h"

#include "account/AccountService.h"
#include "account/Endpoints.h"
#include "store/Defaults.h"
#include "store/FeatureFlags.h"
#include "store/Store.h"
#include "ui/common/BrandMark.h"
#include "ui/common/ContinuousRect.h"
#include "ui/common/NamedTimer.h"
#include "ui/common/PageStyle.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/SystemFont.h"
#include "ui/common/TextContrast.h"
#include "ui/rankings/MultiPeriodChips.h"
#include "ui/shell/FeatureFlagsSection.h"
#include "ui/shell/Support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kv {

namespace {

// Secondary text colour taken from the palette's placeholder role.
QColor secondaryColour(const QPalette &p) { return p.color(QPalette::PlaceholderText); }

QLabel *plainLabel(const QString &text, QWidget *parent, const QFont &font, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    // Plain text format means characters in the label are shown literally and never read as
    // rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // Taken again on a light/dark switch.
    if (secondary)
        style::followTextColour(label, style::placeholder);
    return label;
}

QLabel *selectable(QLabel *label)
{
    // Makes a label selectable by mouse only, not by keyboard, with an I-beam cursor that hints
    // the text can be selected.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

// Rows one under the other with hairlines between them; as a card, on a
// rounded plate, the way a grouped form shows a section.
class Rows : public QWidget {
public:
    // Margins and spacing are zero, so only the rows' own padding and the hairlines set the
    // spacing.
    explicit Rows(QWidget *parent, bool card = false) : QWidget(parent), m_card(card)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }

    // A row padded like a form row.
    QHBoxLayout *addRow()
    {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        // The 10-point side padding matches the hairline's 10-point inset, so separators line up
        // with the row content.
        layout->setContentsMargins(10, 8, 10, 8);
        layout->setSpacing(8);
        add(row);
        return layout;
    }
    void add(QWidget *widget)
    {
        // A hairline goes before every widget except the first, so n widgets get n - 1 separators
        // and the card has none at its top or bottom.
        if (m_layout->count() > 0)
            m_layout->addWidget(new Hairline(this));
        m_layout->addWidget(widget);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Plain Rows, such as the account panels nested inside a card, draw nothing and show the
        // card behind them.
        if (!m_card)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-point inset puts the 1-point border on pixel centres, so it draws crisp and
        // stays inside the widget.
        const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(plate, 7.5);
        painter.fillPath(shape, palette().color(QPalette::Base));
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.1f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }

private:
    class Hairline : public QWidget {
    public:
        // A fixed height of 1 keeps the layout from stretching a separator.
        explicit Hairline(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QColor line = palette().color(QPalette::WindowText);
            line.setAlphaF(0.08f);
            // The line is inset 10 points at both ends, matching addRow's padding.
            QPainter(this).fillRect(rect().adjusted(10, 0, -10, 0), line);
        }
    };

    QVBoxLayout *m_layout;
    bool m_card;
};

// A section of the form: an optional header, the card, an optional footer.
Rows *addSection(QVBoxLayout *form, QWidget *parent, const QString &header, const QString &footer = {})
{
    // The outer section widget holds the header, card and footer 6 points apart. The card itself
    // is what the caller fills.
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto *title = plainLabel(header, section, systemFont(QFont(), 13, QFont::DemiBold));
        // The 10-point left margin aligns the header with the row contents inside the card.
        title->setContentsMargins(10, 0, 0, 0);
        layout->addWidget(title);
    }
    auto *card = new Rows(section, true);
    layout->addWidget(card);
    if (!footer.isEmpty()) {
        // The footer is small secondary text that wraps to the form width.
        auto *note = plainLabel(footer, section, systemFont(QFont(), 10), true);
        note->setWordWrap(true);
        note->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(note);
    }
    form->addWidget(section);
    // The caller gets the card, not the section, so it can add rows straight into it.
    return card;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

SettingsView::SettingsView(Store &store, SettingsOptions options, QWidget *parent) : QWidget(parent), m_store(store)
{
    // Null options fall back to the shared instances, which lets a caller substitute its own
    // defaults or flags.
    Defaults &defaults = options.defaults ? *options.defaults : Defaults::shared();
    FeatureFlags &flags = options.flags ? *options.flags : FeatureFlags::shared();

    // A fixed width keeps wrapped captions and footers from changing the form's width.
    setFixedWidth(formWidth);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(18);

    // About
    {
        // An empty header means addSection adds no title label for this first card.
        Rows *card = addSection(form, this, {});
        QHBoxLayout *row = card->addRow();
        row->setSpacing(12);
        row->addWidget(new BrandTile(44, card), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(u"Kestrelview"_s, card, systemFont(QFont(), 13, QFont::Bold)));
        auto *version = selectable(plainLabel(Support::versionLine(), card, systemFont(QFont(), 10), true));
        version->setObjectName(u"versionLine"_s);
        texts->addWidget(version);
        row->addLayout(texts, 1);
        // Centres the name and version block against the 44-point brand tile.
        row->setAlignment(texts, Qt::AlignVCenter);
    }

    // Account
    {
        Rows *card = addSection(form, this, tr("Account"));
        // One of the two shows, by the sign-in state.
        auto *states = new QWidget(card);
        auto *stack = new QVBoxLayout(states);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        card->add(states);
        auto *signedIn = new Rows(states);
        m_signedIn = signedIn;
        QHBoxLayout *who = signedIn->addRow();
        who->addWidget(plainLabel(tr("Signed in as"), m_signedIn, systemFont(QFont(), 13)));
        who->addStretch(1);
        // Empty at first; showAccount fills it, with a dash when there is no email.
        m_email = plainLabel({}, signedIn, systemFont(QFont(), 13), true);
        m_email->setObjectName(u"accountEmail"_s);
        who->addWidget(m_email);
        QHBoxLayout *actions = signedIn->addRow();
        auto *sync = button(tr("Sync Now"), u"syncNow"_s, m_signedIn);
        auto *signOut = button(tr("Sign Out"), u"signOut"_s, m_signedIn);
        actions->addWidget(sync);
        actions->addStretch(1);
        actions->addWidget(signOut);
        connect(sync, &QPushButton::clicked, this, [this] { m_store.syncNow(); });
        connect(signOut, &QPushButton::clicked, this, [this] { m_store.signOut(); });
        stack->addWidget(signedIn);

        auto *signedOut = new Rows(states);
        m_signedOut = signedOut;
        // The site name is read once here, so the caption does not follow later changes of the
        // store's site.
        const QString site = ListActions::siteName(m_store);
        auto *caption = plainLabel(
            tr("Sign in with your Kestrelview account to sync your comparison lists with %1.").arg(site), m_signedOut,
            systemFont(QFont(), 12), true);
        caption->setWordWrap(true);
        signedOut->addRow()->addWidget(caption, 1);
        m_signIn = button(tr("Sign In…"), u"signIn"_s, m_signedOut);
        QHBoxLayout *signInRow = signedOut->addRow();
        signInRow->addWidget(m_signIn);
        signInRow->addStretch(1);
        // While a sign-in is waiting, showAccount disables the button, so further clicks do not
        // start another sign-in.
        connect(m_signIn, &QPushButton::clicked, this, [this] { m_store.signIn(); });
        stack->addWidget(signedOut);

        const AccountService &account = m_store.account();
        // Both signals run the same full refresh, so their order does not matter.
        connect(&account, &AccountService::statusChanged, this, &SettingsView::showAccount);
        connect(&account, &AccountService::emailChanged, this, &SettingsView::showAccount);
        // Called once now so the right panel shows before any signal arrives.
        showAccount();
    }

    // Multi-period grid
    {
        const QString title = tr("Multi-period grid");
        const QString what = tr("The periods compared side by side under the rankings.");
        Rows *card = addSection(form, this, title, what);
        auto *chips = new MultiPeriodChips(defaults, card);
        // The chips' accessible name and description repeat the visible header and footer, so a
        // screen reader announces them with the control.
        chips->setAccessibleName(title);
        chips->setAccessibleDescription(what);
        card->addRow()->addWidget(chips, 1);
    }

    // Support
    {
        Rows *card = addSection(form, this, tr("Support"));
        QHBoxLayout *email = card->addRow();
        email->addWidget(plainLabel(tr("Email"), card, systemFont(QFont(), 13)));
        email->addStretch(1);
        auto *address = selectable(plainLabel(QString(Support::address), card, systemFont(QFont(), 13), true));
        address->setObjectName(u"supportAddress"_s);
        email->addWidget(address, 0, Qt::AlignVCenter);
        // The spacer is 6 minus the row's spacing, which is 8 from addRow, giving -2.
        email->addSpacing(6 - email->spacing());
        m_copy = new QToolButton(card);
        m_copy->setObjectName(u"copyEmail"_s);
        m_copy->setAutoRaise(true);
        m_copy->setToolTip(tr("Copy email address"));
        // The accessible name is the tooltip text, so both stay the same.
        m_copy->setAccessibleName(m_copy->toolTip());
        m_copy->setIconSize(QSize(14, 14));
        connect(m_copy, &QToolButton::clicked, this, &SettingsView::copyEmail);
        email->addWidget(m_copy, 0, Qt::AlignVCenter);
        // Sets the initial copy icon and colour, since the button has no icon until then.
        setCopiedEmail(false);

        QHBoxLayout *mail = card->addRow();
        mail->addWidget(plainLabel(tr("Questions, bug reports or feature ideas."), card, systemFont(QFont(), 12), true));
        mail->addStretch(1);
        auto *compose = button(tr("Email Support…"), u"emailSupport"_s, card);
        // Composing support mail needs nothing from this view, so the lambda captures nothing.
        connect(compose, &QPushButton::clicked, this, [] { Support::compose(); });
        mail->addWidget(compose);
    }

    // The flag section is added only for a development build, and the stretch after it keeps every
    // section pinned to the top.
    if (flags.developmentBuild())
        form->addWidget(new FeatureFlagsSection(flags, this));
    form->addStretch(1);
}

void SettingsView::showAccount()
{
    const AccountService &account = m_store.account();
    const AccountService::Status status = account.status();
    // Only the signed-in status shows the signed-in panel. Every other status, including waiting
    // for the browser, shows the sign-in panel.
    const bool signedIn = status == AccountService::Status::signedIn;
    m_signedIn->setVisible(signedIn);
    m_signedOut->setVisible(!signedIn);
    // An account with no email shows a dash instead of an empty label.
    m_email->setText(account.email().value_or(u"—"_s));
    const bool waiting = status == AccountService::Status::waitingForBrowser;
    m_signIn->setText(waiting ? tr("Waiting for Browser…") : tr("Sign In…"));
    // While a browser sign-in is in progress, the button is disabled and its text says so, which
    // blocks a second sign-in.
    m_signIn->setEnabled(!waiting);
}

void SettingsView::copyEmail()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the address is set, so any other formats held from an
    // earlier copy are dropped.
    clipboard->clear();
    clipboard->setText(QString(Support::address));
    setCopiedEmail(true);
    // Each copy ends its own mark; a second copy does not extend the first.
    startNamedSingleShot(this, u"copyMarkEnd"_s, copyMarkDuration, [this] { setCopiedEmail(false); }, Qt::PreciseTimer);
}

void SettingsView::changeEvent(QEvent *event)
{
    // The base class handles the event first, so the palette read below is already the new one.
    QWidget::changeEvent(event);
    // The copy mark's colour comes from the palette of the moment.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        setCopiedEmail(m_copiedEmail);
}

void SettingsView::setCopiedEmail(bool copied)
{
    m_copiedEmail = copied;
    // Both icons use the current secondary colour at 14 points, so a mode switch only needs this
    // call with the unchanged state.
    m_copy->setIcon(Symbol::icon(copied ? u"checkmark" : u"doc.on.doc", secondaryColour(palette()), 14));
}

} // namespace kv
