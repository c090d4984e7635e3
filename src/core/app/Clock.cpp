/*
 * Serves the date and time from one shared override, or from the system clock.
 */
#include "app/Clock.h"

namespace calvetra::Clock {

namespace {
QDateTime &fixedTime()
{
    // Starts out invalid, so the system clock applies.
    static QDateTime at;
    return at;
}
} // namespace

QDateTime now()
{
    if (fixedTime().isValid())
        return fixedTime();
    return QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &at)
{
    fixedTime() = at;
}

} // namespace calvetra::Clock
