#pragma once

class QWidget;

namespace calvetra {

// The screens the shell opens but does not own. Each function returns a new screen; the home
// pages live as long as their home screen, the administration screens as long as their route.

QWidget *createDashboardPage();
QWidget *createAttendancePage();
QWidget *createBackupPage();

// The administration menu's screens, by their order in the menu (1 to 13).
QWidget *createAdminScreen(int order);

} // namespace calvetra
