#include "shell/ScreenLinks.h"

#include "attendance/StudentAttendance.h"
#include "shell/PlaceholderScreen.h"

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

QWidget *studentDetails(const Row &)
{
    return new PlaceholderScreen(QStringLiteral("تفاصيل الطالب"));
}

QWidget *studentAttendance(const QString &studentId)
{
    return new StudentAttendance(studentId);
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
    return new PlaceholderScreen(QStringLiteral("التقرير"));
}

} // namespace calvetra::ScreenLinks
