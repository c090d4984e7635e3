/*
 * Shows the administration menu as a scrolling column of equal buttons, one for each entry of a
 * fixed table. The number in an entry ties everything together: it names the button and tells
 * createAdminScreen what to build when the button is clicked. No screen is created while the menu
 * is being built. A screen that does come back is passed to SlideRightRoute.
 */
#include "shell/AdminPanel.h"

#include "common/Navigator.h"
#include "common/PlainLabel.h"
#include "shell/ScreenFactory.h"
#include "shell/ShellIcons.h"
#include "shell/Theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace calvetra {

// Built on the first call and returned by reference to a static list, which stays valid
// afterwards. Buttons appear in list order, whatever their numbers. A number must match what
// createAdminScreen expects and must not occur twice, whereas an icon may: entries 11 and 14 share
// one.
const QList<AdminPanel::Entry> &AdminPanel::entries()
{
    static const QList<Entry> list = {
        {1, QStringLiteral("الاحصائية"), QStringLiteral("dashboard")},
        {2, QStringLiteral("المعلمين"), QStringLiteral("person")},
        {3, QStringLiteral("الطلاب"), QStringLiteral("group")},
        {4, QStringLiteral("الطلاب المتخرجين"), QStringLiteral("findInPage")},
        {5, QStringLiteral("المواد الدراسية"), QStringLiteral("subject")},
        {6, QStringLiteral("الدورات"), QStringLiteral("cyclone")},
        {7, QStringLiteral("الاشتراكات"), QStringLiteral("subscriptions")},
        {8, QStringLiteral("الدفع"), QStringLiteral("money")},
        {9, QStringLiteral("الكورس الدراسي"), QStringLiteral("book")},
        {10, QStringLiteral("تغير المراحل"), QStringLiteral("shuffle")},
        {11, QStringLiteral("المصاريف"), QStringLiteral("payment")},
        {12, QStringLiteral("الدرجات"), QStringLiteral("checkCircle")},
        {13, QStringLiteral("سجل العمليات"), QStringLiteral("history")},
        {14, QStringLiteral("أمين الصندوق"), QStringLiteral("payment")},
    };
    return list;
}

AdminPanel::AdminPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(this);
    // Lets the column grow to the width of the viewport, so the centred items stay in the middle
    // of the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("adminColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignHCenter);

    auto *heading = plainLabel(QStringLiteral("لوحة أدارة البيانات"), column);
    heading->setObjectName(QStringLiteral("adminHeading"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(22);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    auto *divider = new QFrame(column);
    divider->setObjectName(QStringLiteral("adminDivider"));
    divider->setFixedSize(120, 1);
    divider->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
    layout->addWidget(divider, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // Adding an entry to the table is enough to get its button; for the button to open something,
    // createAdminScreen must also know the number.
    for (const Entry &entry : entries()) {
        auto *button = new QPushButton(ShellIcons::icon(entry.icon, Qt::white), entry.label, column);
        // The name comes from the entry's number and not from its position, so moving an entry
        // within the table keeps it: number 7 is \"adminButton7\".
        button->setObjectName(QStringLiteral("adminButton%1").arg(entry.order));
        button->setProperty("raised", true);
        // One fixed width for short and long labels alike keeps the column even.
        button->setFixedWidth(300);
        button->setMinimumHeight(42);
        button->setIconSize(QSize(22, 22));
        button->setCursor(Qt::PointingHandCursor);
        const int order = entry.order;
        // The screen is asked for at the click. When createAdminScreen returns null for a number,
        // the click does nothing and the menu stays.
        connect(button, &QPushButton::clicked, this, [order] {
            if (QWidget *screen = createAdminScreen(order))
                SlideRightRoute(screen);
        });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    // Gathers spare height below the last button instead of between the buttons.
    layout->addStretch(1);
    // Set once the layout is filled, since QScrollArea needs the layout to exist before it takes
    // the widget.
    scroll->setWidget(column);
}

} // namespace calvetra
