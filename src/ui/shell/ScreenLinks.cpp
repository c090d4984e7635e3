#include "shell/ScreenLinks.h"

#include "reports/AttendanceStatistics.h"
#include "shell/PlaceholderScreen.h"
#include "students/StudentDetails.h"

namespace calvetra::ScreenLinks {

QWidget *subscribeAdd(const QString &, const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الاشتراك في الدورة"));
}

QWidget *subscribeManagement(const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الاشتراك في الدورات"));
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

QWidget *studentAttendance(const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الحضور"));
}

QWidget *cyclesManagement(const QString &, const QString &)
{
    return new PlaceholderScreen(QStringLiteral("أدارة الدورات"));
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
