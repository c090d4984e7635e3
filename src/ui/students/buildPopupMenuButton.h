#pragma once

#include "db/Rows.h"

#include <QString>
#include <functional>

class QToolButton;
class QWidget;

namespace calvetra {

// What the student list shows when its menu is used.
struct StudentMenuState
{
    // The listed students, read only when printing needs them (a long list is read page by page).
    std::function<Rows()> rows;
    QString shift;
    QString section;
    QString levelTitle;
};

// The student list's menu: "طباعة البيانات" (print), "استيراد من اكسل" (importExcel) and
// "أختبار الهويات" (CardTest). The state is read when an entry is chosen; reload runs when the
// import screen closes.
QToolButton *buildPopupMenuButton(QWidget *context, std::function<StudentMenuState()> state,
                                  std::function<void()> reload);

// Runs one entry by its value.
void runStudentMenuEntry(QWidget *context, const QString &value, const StudentMenuState &state,
                         const std::function<void()> &reload);

} // namespace calvetra
