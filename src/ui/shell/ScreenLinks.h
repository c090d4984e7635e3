#pragma once

#include "db/Rows.h"

#include <QString>

class QWidget;

namespace calvetra {

// Screens that open screens of another subsystem create them through these, so each subsystem's
// screens can be built and tested on their own. Every function returns a new screen to pass to
// SlideRightRoute.
namespace ScreenLinks {

QWidget *subscribeAdd(const QString &studentId = {}, const QString &cycleId = {});

QWidget *subscribeManagement(const QString &studentId = {});

QWidget *payAdd(const QString &studentId = {}, const QString &cycleId = {});

QWidget *pay(const QString &studentId = {});

QWidget *studentDetails(const Row &student);

QWidget *studentAttendance(const QString &studentId);

QWidget *cyclesManagement(const QString &teacherId = {}, const QString &studentId = {});

QWidget *cyclesDashboard(const QString &cycleId);

QWidget *attendanceReport();

// "معلومات المعهد": the institute's name, year, address and phone.
QWidget *instituteSettings();

} // namespace ScreenLinks

} // namespace calvetra
