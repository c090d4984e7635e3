#include "shell/ScreenFactory.h"

#include "attendance/Attendance_Manage.h"
#include "backup/Backup.h"
#include "shell/MyApp.h"
#include "shell/PlaceholderScreen.h"

namespace calvetra {

QWidget *createDashboardPage()
{
    return new PlaceholderScreen(QStringLiteral("الاحصائية"), false);
}

QWidget *createAttendancePage()
{
    return new Attendance_Manage;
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
        return new PlaceholderScreen(QStringLiteral("الدفع"));
    case 9:
        return new PlaceholderScreen(QStringLiteral("الكورس الدراسي"));
    case 10:
        return new PlaceholderScreen(QStringLiteral("تغير المراحل"));
    case 11:
        return new PlaceholderScreen(QStringLiteral("المصاريف"));
    case 12:
        return new PlaceholderScreen(QStringLiteral("الدرجات"));
    default:
        return nullptr;
    }
}

} // namespace calvetra
