#include "shell/MyApp.h"

#include "shell/WindowControl.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include "common/Navigator.h"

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
    layout->addWidget(m_navigator);

    auto *placeholder = new QLabel(QStringLiteral("Calvetra"));
    placeholder->setAlignment(Qt::AlignCenter);
    m_navigator->replaceAll(placeholder);
}

void MyApp::setUpWindow()
{
    resize(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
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
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace calvetra
