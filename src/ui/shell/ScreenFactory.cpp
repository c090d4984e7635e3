/*
 * Creates the home pages and the administration screens, so callers need none of their headers.
 * Each screen is built without a parent, which leaves the caller to give it one or delete it.
 */
#include "shell/ScreenFactory.h"

#include "attendance/Attendance_Manage.h"
#include "audit/AuditLog.h"
#include "backup/Backup.h"
#include "courses/CourseManage.h"
#include "cycles/CyclesManagement.h"
#include "dashboard/Dashboard.h"
#include "degrees/Degree.h"
#include "expenses/ExpensesManage.h"
#include "payments/Cashier.h"
#include "payments/Pay.h"
#include "reports/AttendanceStatistics.h"
#include "shell/MyApp.h"
#include "shell/PlaceholderScreen.h"
#include "students/ClassStudentChange.h"
#include "students/GraduatingStudents.h"
#include "students/Student_Manage.h"
#include "subjects/SubjectManage.h"
#include "subscriptions/SubscribeManagement.h"
#include "teachers/TeacherManage.h"

namespace calvetra {

QWidget *createDashboardPage()
{
    return new Dashboard;
}

QWidget *createAttendancePage()
{
    return new Attendance_Manage;
}

QWidget *createBackupPage()
{
    // Set before the page exists, so a restart is possible from its first moment. The lambda
    // captures nothing and so depends on no object's lifetime.
    Backup::setRestartAction([] { MyApp::restartFrame(); });
    return new Backup;
}

// The number alone selects the screen: 1 gives AttendanceStatistics, 8 gives Pay. Renumbering a
// case changes what a caller's number opens.
QWidget *createAdminScreen(int order)
{
    switch (order) {
    case 1:
        return new AttendanceStatistics;
    case 2:
        return new TeacherManage;
    case 3:
        return new Student_Manage;
    case 4:
        return new GraduatingStudents;
    case 5:
        return new SubjectManage;
    case 6:
        return new CyclesManagement;
    case 7:
        return new SubscribeManagement;
    case 8:
        return new Pay;
    case 9:
        return new CourseManage;
    case 10:
        return new ClassStudentChange;
    case 11:
        return new ExpensesManage;
    case 12:
        return new Degree;
    case 13:
        return new AuditLog;
    case 14:
        return new Cashier;
    // A number without a case, such as 0, gives null, so the result needs a check before use.
    default:
        return nullptr;
    }
}

} // namespace calvetra
