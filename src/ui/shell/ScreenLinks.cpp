#include "shell/ScreenLinks.h"

#include "payments/CyclesDashboard.h"
#include "payments/Pay.h"
#include "payments/Pay_Add.h"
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

QWidget *payAdd(const QString &studentId, const QString &cycleId)
{
    return new Pay_Add(studentId, cycleId);
}

QWidget *pay(const QString &studentId)
{
    return new Pay(studentId);
}

QWidget *studentDetails(const Row &)
{
    return new PlaceholderScreen(QStringLiteral("تفاصيل الطالب"));
}

QWidget *studentAttendance(const QString &)
{
    return new PlaceholderScreen(QStringLiteral("الحضور"));
}

QWidget *cyclesManagement(const QString &, const QString &)
{
    return new PlaceholderScreen(QStringLiteral("أدارة الدورات"));
}

QWidget *cyclesDashboard(const QString &cycleId)
{
    return new CyclesDashboard(cycleId);
}

QWidget *attendanceReport()
{
    return new PlaceholderScreen(QStringLiteral("التقرير"));
}

} // namespace calvetra::ScreenLinks
