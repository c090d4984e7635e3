#pragma once

namespace calvetra {

class Attendance_Provider;
class Degree_Provider;
class Home_Provider;

// The three shared state holders, created on first use and living as long as the program.
namespace providers {

Attendance_Provider &attendance();
Degree_Provider &degree();
Home_Provider &home();

// Returns the attendance and degree holders to their first state (after a restore or a wipe, so
// nothing chosen in the old file is used against the new one).
void resetAll();

} // namespace providers

} // namespace calvetra
