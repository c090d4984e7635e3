#include "shell/ScreenLinks.h"

#include "attendance/StudentAttendance.h"
#include "cycles/CyclesManagement.h"
#include "reports/AttendanceStatistics.h"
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

QWidget *payAdd(const QString &, const QString &)
{
    return new PlaceholderScreen(QStringLiteral("أضافة دفع"));
}

QWidget *pay(const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الدفع"));
}

QWidget *studentDetails(const Row &student)
{
    return new StudentDetails(student);
}

QWidget *studentAttendance(const QString &studentId)
{
    return new StudentAttendance(studentId);
}

QWidget *cyclesManagement(const QString &teacherId, const QString &studentId)
{
    return new CyclesManagement(teacherId, studentId);
}

QWidget *cyclesDashboard(const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الدورة"));
}

QWidget *attendanceReport()
{
    return new AttendanceStatistics;
}

} // namespace calvetra::ScreenLinks
