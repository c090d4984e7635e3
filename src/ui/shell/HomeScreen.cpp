/*
 * Shows one page at a time in a stack and keeps two navigation bars in step with it, of which only
 * the one that fits the current width is visible. A click on an entry emits tapped, _onItemTapped
 * builds the page if needed and brings it forward, and both bars are then marked. The constructor
 * selects the first page, loads the settings and places the parts; afterwards each resize runs
 * applyWidth again, which chooses the bar and positions everything by hand.
 */
#include "shell/HomeScreen.h"

#include "common/Navigator.h"
#include "settings/reloadInstituteSettings.h"
#include "shell/About.h"
#include "shell/AdminPanel.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellIcons.h"
#include "shell/Theme.h"
#include "state/Home_Provider.h"
#include "state/Providers.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>

namespace calvetra {

namespace {

struct PageEntry
{
    QString label;
    QString icon;
    QString selectedIcon;
};

// The position in this list is the page number used by the entries, by tapped and by the switch in
// HomeScreen::page, so a reordering here must be matched there.
const QList<PageEntry> &pageEntries()
{
    static const QList<PageEntry> list = {
        {QStringLiteral("الاحصائية"), QStringLiteral("home"), QStringLiteral("homeFilled")},
        {QStringLiteral("الحضور"), QStringLiteral("contactMail"), QStringLiteral("contactPhone")},
        {QStringLiteral("البيانات"), QStringLiteral("personOutline"), QStringLiteral("person")},
        {QStringLiteral("نسخة احتياطية"), QStringLiteral("backup"), QStringLiteral("backup")},
    };
    return list;
}

constexpr int kRailWidth = 96;
constexpr int kBarHeight = 68;
constexpr int kInfoButtonSize = 56;

} // namespace

// One entry of the rail or the bar: the icon in a pill when selected, the label under it (in the
// rail only under the selected entry).
class NavigationEntry : public QAbstractButton
{
public:
    NavigationEntry(int index, bool labelAlways, QWidget *parent)
        : QAbstractButton(parent)
        , m_entry(pageEntries().at(index))
        , m_labelAlways(labelAlways)
    {
        // A click on a checkable button flips its state, so tapping the selected entry would
        // switch it off. The click also leads back to setSelected, which checks it again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(m_entry.label);
        setToolTip(m_entry.label);
    }

    QSize sizeHint() const override { return QSize(88, 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const bool label = m_labelAlways || selected;
        // With a label the pill sits near the top to leave room below. Without one it is centred:
        // in an entry 64 high, (64 - 32) / 2 = 16.
        const int top = label ? 6 : (height() - 32) / 2;
        const QRectF pill(width() / 2.0 - 28, top, 56, 32);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::primaryWithAlpha(50));
            p.drawRoundedRect(pill, 16, 16);
        }
        const QColor color = selected ? Theme::primary() : QColor(0x49, 0x45, 0x4F);
        const QIcon icon = ShellIcons::icon(selected ? m_entry.selectedIcon : m_entry.icon, color);
        // Trimming the 56 by 32 pill by 16 at the sides and 4 above and below leaves a 24-pixel
        // square for the icon.
        icon.paint(&p, pill.adjusted(16, 4, -16, -4).toRect());
        if (label) {
            QFont font = p.font();
            font.setPixelSize(12);
            font.setBold(selected);
            p.setFont(font);
            p.setPen(color);
            // In an entry 64 high the pill ends at 6 + 32 = 38, so the text starts at 40 and has
            // the remaining 24 pixels.
            p.drawText(QRectF(0, pill.bottom() + 2, width(), height() - pill.bottom() - 2),
                       Qt::AlignHCenter | Qt::AlignTop, m_entry.label);
        }
    }

private:
    PageEntry m_entry;
    bool m_labelAlways;
};

NavigationBar::NavigationBar(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    QBoxLayout *layout = nullptr;
    if (kind == Kind::Rail) {
        setObjectName(QStringLiteral("navRail"));
        setFixedWidth(kRailWidth);
        setStyleSheet(QStringLiteral("#navRail { background: #FEF7FF; border-left: 1px solid #E7E0EC; }"));
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 16, 4, 16);
        layout->setSpacing(12);
    } else {
        setObjectName(QStringLiteral("bottomBar"));
        setFixedHeight(kBarHeight);
        setStyleSheet(QStringLiteral("#bottomBar { background: #F3EDF7; }"));
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->setSpacing(0);
    }
    for (int i = 0; i < pageEntries().size(); ++i) {
        // With four entries the gap comes before entry 2, leaving two on each side. The entries
        // share the rest of the width evenly, so the gap stays in the middle, where the 56-pixel
        // button fits into its 72 pixels with 8 to spare on either side.
        if (kind == Kind::Bar && i == pageEntries().size() / 2)
            layout->addSpacing(kDockGap);
        auto *entry = new NavigationEntry(i, kind == Kind::Bar, this);
        entry->setObjectName(QStringLiteral("%1Item%2").arg(kind == Kind::Rail ? "rail" : "bar").arg(i));
        if (kind == Kind::Rail)
            entry->setFixedHeight(64);
        else
            entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(entry, &QAbstractButton::clicked, this, [this, i] { emit tapped(i); });
        layout->addWidget(entry);
        m_entries.append(entry);
    }
    // Takes up the spare height, so the rail's entries stay together at the top.
    if (kind == Kind::Rail)
        layout->addStretch(1);
    setSelected(0);
}

void NavigationBar::setSelected(int index)
{
    m_selected = index;
    // Sets every entry instead of just the old and new ones, which also corrects an entry that a
    // click has just unchecked.
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries.at(i)->setChecked(i == index);
}

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent)
    , m_rail(new NavigationBar(NavigationBar::Kind::Rail, this))
    , m_bar(new NavigationBar(NavigationBar::Kind::Bar, this))
    , m_pages(new QStackedWidget(this))
    , m_infoButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("HomeScreen"));
    m_pages->setObjectName(QStringLiteral("homePages"));
    // Filled with nulls up front, because page() reads a slot before anything has been stored in
    // it.
    for (int i = 0; i < pageEntries().size(); ++i)
        m_pageWidgets.append(nullptr);

    // Laid out by hand in resizeEvent: the rail or the bar, the pages, and the floating button.
    connect(m_rail, &NavigationBar::tapped, this, &HomeScreen::_onItemTapped);
    connect(m_bar, &NavigationBar::tapped, this, &HomeScreen::_onItemTapped);

    m_infoButton->setObjectName(QStringLiteral("aboutButton"));
    m_infoButton->setIcon(ShellIcons::icon(QStringLiteral("info"), Qt::black));
    m_infoButton->setIconSize(QSize(44, 44));
    m_infoButton->setFixedSize(kInfoButtonSize, kInfoButtonSize);
    m_infoButton->setAutoRaise(true);
    m_infoButton->setCursor(Qt::PointingHandCursor);
    m_infoButton->setToolTip(QStringLiteral("حولنا"));
    m_infoButton->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    connect(m_infoButton, &QToolButton::clicked, this, [] { SlideRightRoute(new About); });

    connect(&providers::home(), &Home_Provider::changed, this, [this] { m_pages->update(); });

    // Needs the bars, the stack and the null slots above. The first page is built here, before the
    // settings are read, and applyWidth then places everything without waiting for a resize.
    _onItemTapped(0);
    _loadSettings();
    applyWidth();
}

QWidget *HomeScreen::page(int index)
{
    // Each page is built the first time it is chosen and kept while the home screen lives.
    if (!m_pageWidgets.at(index)) {
        QWidget *widget = nullptr;
        switch (index) {
        case 0:
            widget = createDashboardPage();
            break;
        case 1:
            widget = createAttendancePage();
            break;
        case 2:
            widget = new AdminPanel;
            break;
        // Only index 3 arrives here, since _onItemTapped turns away numbers outside the list.
        default:
            widget = createBackupPage();
            break;
        }
        m_pageWidgets[index] = widget;
        // The stack becomes the page's parent and owner. Pages join it in the order they are first
        // opened, so a stack index is not a page number and the page must be chosen by its widget.
        m_pages->addWidget(widget);
    }
    return m_pageWidgets.at(index);
}

void HomeScreen::_onItemTapped(int index)
{
    if (index < 0 || index >= pageEntries().size())
        return;
    m_selectedIndex = index;
    m_pages->setCurrentWidget(page(index));
    // The hidden bar is marked as well, so the selection is right when a resize swaps the two.
    m_rail->setSelected(index);
    m_bar->setSelected(index);
}

void HomeScreen::_loadSettings()
{
    // A missing or unreadable row leaves the settings in memory as they were, without a word.
    if (!reloadInstituteSettings())
        return;
    providers::home().change();
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void HomeScreen::applyWidth()
{
    // Exactly 600 still counts as wide. This must be set before placeInfoButton runs, as that
    // reads it.
    m_wide = width() >= kRailMinWidth;
    m_rail->setVisible(m_wide);
    m_bar->setVisible(!m_wide);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (m_wide) {
        // The rail sits on the start side.
        const int railX = rtl ? width() - kRailWidth : 0;
        m_rail->setGeometry(railX, 0, kRailWidth, height());
        // At a width of 1000, right to left, the rail starts at 904 and the pages fill 0 to 904;
        // left to right, the rail fills 0 to 96 and the pages start there.
        m_pages->setGeometry(rtl ? 0 : kRailWidth, 0, width() - kRailWidth, height());
    } else {
        m_pages->setGeometry(0, 0, width(), height() - kBarHeight);
        m_bar->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    }
    placeInfoButton();
}

void HomeScreen::placeInfoButton()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    constexpr int margin = 16;
    if (m_wide) {
        // At the bottom of the start side, which is where the rail stands.
        const int railX = rtl ? width() - kRailWidth : 0;
        // Centred across the rail, (96 - 56) / 2 = 20 pixels from its edge, with its lower edge 16
        // pixels above the bottom of the window.
        m_infoButton->move(railX + (kRailWidth - kInfoButtonSize) / 2, height() - margin - kInfoButtonSize);
    } else {
        // Docked into the middle of the bar.
        m_infoButton->move((width() - kInfoButtonSize) / 2, height() - kBarHeight + (kBarHeight - kInfoButtonSize) / 2);
    }
    // The button overlaps the rail or the bar, so it has to stay on top to be seen and clicked.
    m_infoButton->raise();
}

} // namespace calvetra
