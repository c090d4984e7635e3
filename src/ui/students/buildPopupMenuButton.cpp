/*
 * Fills the student list's popup menu and carries out the chosen entry. Each action keeps its
 * entry's value and passes it to runStudentMenuEntry with a state fetched at that moment. Printing
 * reads the rows and checks them before opening a preview, while the other two entries slide in a
 * new screen. An unknown value does nothing.
 */
#include "students/buildPopupMenuButton.h"

#include "common/AppBar.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "print/printTable.h"
#include "students/CardTest.h"
#include "students/Import_Excel_Data.h"

#include <QMenu>
#include <QToolButton>

namespace calvetra {

void runStudentMenuEntry(QWidget *context, const QString &value, const StudentMenuState &state,
                         const std::function<void()> &reload)
{
    if (value == QLatin1String("print")) {
        // An unset rows function counts as an empty list, so it ends in the no-data message, which
        // takes precedence over the missing level message.
        const Rows rows = state.rows ? state.rows() : Rows();
        if (rows.isEmpty())
            return showMessage(QStringLiteral("لا توجد بيانات لطباعتها"), context);
        if (state.levelTitle.isEmpty())
            return showMessage(QStringLiteral("أختر المرحلة والدراسة وكلاس اولاً ثم اطبع"), context);
        // The callback holds its own copies of the rows and the state, so it does not depend on
        // this function's locals.
        openPrintPreview(context,
                         [rows, state] { return printTable(rows, state.shift, state.section, state.levelTitle); });
    } else if (value == QLatin1String("importExcel")) {
        Route *route = SlideRightRoute(new Import_Excel_Data);
        // An empty reload is never connected, and using context as receiver drops the connection
        // if context is destroyed first.
        if (route && reload)
            QObject::connect(route, &Route::closed, context, [reload] { reload(); });
    } else if (value == QLatin1String("CardTest")) {
        SlideRightRoute(new CardTest);
    }
}

QToolButton *buildPopupMenuButton(QWidget *context, std::function<StudentMenuState()> state,
                                  std::function<void()> reload)
{
    auto *button = new QToolButton(context);
    button->setObjectName(QStringLiteral("studentMenuButton"));
    button->setIcon(AppBar::glyph(QStringLiteral("menu")));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu does not take ownership, so the button is made the parent to free the menu.
    auto *menu = new QMenu(button);
    const QList<std::pair<QString, QString>> entries = {
        {QStringLiteral("طباعة البيانات"), QStringLiteral("print")},
        {QStringLiteral("استيراد من اكسل"), QStringLiteral("importExcel")},
        {QStringLiteral("أختبار الهويات"), QStringLiteral("CardTest")}};
    for (const auto &[label, value] : entries) {
        QAction *action = menu->addAction(label);
        action->setObjectName(value);
        action->setData(value);
        // state() is called on trigger, not here, so filters changed after the menu was built are
        // respected.
        QObject::connect(action, &QAction::triggered, context,
                         [context, value, state, reload] { runStudentMenuEntry(context, value, state(), reload); });
    }
    button->setMenu(menu);
    return button;
}

} // namespace calvetra
