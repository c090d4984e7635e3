/*
 * Wraps one constructor call per function, so a screen can open another without including its
 * header. Ids are passed straight on, and an empty one reaches the screen as it is.
 */
#include "shell/ScreenLinks.h"

#include "attendance/StudentAttendance.h"
#include "cycles/CyclesManagement.h"
#include "payments/CyclesDashboard.h"
#include "payments/Pay.h"
#include "payments/Pay_Add.h"
#include "reports/AttendanceStatistics.h"
#include "shell/InfoApp.h"
#include "shell/PlaceholderScreen.h"
#include "students/StudentDetails.h"
#include "subscriptions/SubscribeAdd.h"
#include "subscriptions/SubscribeManagement.h"

namespace calvetra::ScreenLinks {

QWidget *subscribeAdd(const QString &studentId, const QString &cycleId)
{
    return new SubscribeAdd(studentId, cycleId);
}

QWidget *subscribeManagement(const QString &studentId)
{
    return new SubscribeManagement(studentId);
}

QWidget *payAdd(const QString &studentId, const QString &cycleId)
{
    return new Pay_Add(studentId, cycleId);
}

QWidget *pay(const QString &studentId)
{
    return new Pay(studentId);
}

QWidget *studentDetails(const Row &student)
{
    return new StudentDetails(student);
}

QWidget *studentAttendance(const QString &studentId)
{
    return new StudentAttendance(studentId);
}

// The teacher comes first here, while subscribeAdd and payAdd start with the student. Both ids are
// plain strings, so swapped arguments would still compile.
QWidget *cyclesManagement(const QString &teacherId, const QString &studentId)
{
    return new CyclesManagement(teacherId, studentId);
}

QWidget *cyclesDashboard(const QString &cycleId)
{
    return new CyclesDashboard(cycleId);
}

// The same screen that createAdminScreen returns for 1.
QWidget *attendanceReport()
{
    return new AttendanceStatistics;
}

// Also what the icon in the title bar opens.
QWidget *instituteSettings()
{
    return new InfoApp;
}

} // namespace calvetra::ScreenLinks
