/*
 * Builds each holder on first use as a function-local static, so the returned references stay
 * valid while the program runs; resetAll() leaves home() alone.
 */
#include "state/Providers.h"

#include "state/Attendance_Provider.h"
#include "state/Degree_Provider.h"
#include "state/Home_Provider.h"

namespace calvetra::providers {

Attendance_Provider &attendance()
{
    static Attendance_Provider holder;
    return holder;
}

Degree_Provider &degree()
{
    static Degree_Provider holder;
    return holder;
}

Home_Provider &home()
{
    static Home_Provider holder;
    return holder;
}

void resetAll()
{
    attendance().reset();
    degree().reset();
}

} // namespace calvetra::providers
