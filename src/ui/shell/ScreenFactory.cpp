#include "shell/ScreenFactory.h"

#include "backup/Backup.h"
#include "expenses/ExpensesManage.h"
#include "payments/Pay.h"
#include "shell/MyApp.h"
#include "shell/PlaceholderScreen.h"

namespace calvetra {

QWidget *createDashboardPage()
{
    return new PlaceholderScreen(QStringLiteral("الاحصائية"), false);
}

QWidget *createAttendancePage()
{
    return new PlaceholderScreen(QStringLiteral("الحضور"), false);
}

QWidget *createBackupPage()
{
    Backup::setRestartAction([] { MyApp::restartFrame(); });
    return new Backup;
}

QWidget *createAdminScreen(int order)
{
    switch (order) {
    case 1:
        return new PlaceholderScreen(QStringLiteral("الاحصائية"));
    case 2:
        return new PlaceholderScreen(QStringLiteral("المعلمين"));
    case 3:
        return new PlaceholderScreen(QStringLiteral("الطلاب"));
    case 4:
        return new PlaceholderScreen(QStringLiteral("الطلاب المتخرجين"));
    case 5:
        return new PlaceholderScreen(QStringLiteral("المواد الدراسية"));
    case 6:
        return new PlaceholderScreen(QStringLiteral("الدورات"));
    case 7:
        return new PlaceholderScreen(QStringLiteral("الاشتراكات"));
    case 8:
        return new Pay;
    case 9:
        return new PlaceholderScreen(QStringLiteral("الكورس الدراسي"));
    case 10:
        return new PlaceholderScreen(QStringLiteral("تغير المراحل"));
    case 11:
        return new ExpensesManage;
    case 12:
        return new PlaceholderScreen(QStringLiteral("الدرجات"));
    default:
        return nullptr;
    }
}

} // namespace calvetra
