/*
 * Hosts the navigator under two warning bars in a frameless window, starting with the splash
 * screen and returning to it through restartFrame. Closing is decided with MyHomePageWindows: a
 * page living in this window is asked first, and without one the window closes at once. An
 * accepted close also ends the program.
 */
#include "shell/MyApp.h"

#include "backup/Backup.h"
#include "backup/BackupWarning.h"
#include "backup/DamageBanner.h"
#include "common/Navigator.h"
#include "shell/HomeScreen.h"
#include "shell/MyHomePageWindows.h"
#include "shell/SplashScreen.h"
#include "shell/WindowControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace calvetra {

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("MyApp"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Above every frame and screen, so a damaged file is told wherever the user works.
    layout->addWidget(new DamageBanner(this));
    layout->addWidget(new BackupWarning(this));
    layout->addWidget(m_navigator, 1);
    // The action can outlive this window, so it holds a QPointer, which turns null once the window
    // is gone.
    DamageBanner::setOpenBackupAction([window = QPointer<MyApp>(this)] {
        if (!window)
            return;
        HomeScreen *home = window->findChild<HomeScreen *>();
        // At depth 1 nothing covers the home screen, so switching its page is enough; deeper down
        // the switch would stay hidden, and a new screen slides in instead.
        if (home && window->m_navigator->depth() == 1)
            home->selectPage(HomeScreen::kBackupPage);
        else
            SlideRightRoute(new Backup(nullptr, true));
    });

    // The splash screen is simply the first screen: it is not revealed like a replaced frame.
    const bool animations = Navigator::animationsEnabled();
    // The switch is static, so the value read above is put back once the first screen is in place.
    Navigator::setAnimationsEnabled(false);
    m_navigator->replaceAll(new SplashScreen);
    Navigator::setAnimationsEnabled(animations);
}

void MyApp::restartFrame()
{
    PageTransition(new SplashScreen);
}

void MyApp::closeEvent(QCloseEvent *event)
{
    MyHomePageWindows *page = MyHomePageWindows::listener();
    if (page && page->window() == this && !page->onWindowClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The program ends with its window, whatever other top-level window is still around.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MyApp::setUpWindow()
{
    resize(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // rect() starts at (0, 0), so its centre is half the window's size: on a 1920 × 1040 area,
        // (959, 519) minus (399, 299) puts the corner at (560, 220).
        move(area.center() - rect().center());
    }
    setWindowTitle(QStringLiteral("Calvetra"));
    show();
    WindowControl::maximize(this);
    activateWindow();
    raise();
}

void MyApp::bringToFront()
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace calvetra
