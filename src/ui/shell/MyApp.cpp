#include "shell/MyApp.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MyApp"));
    setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    auto *placeholder = new QLabel(QStringLiteral("Calvetra"), m_stack);
    placeholder->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(placeholder);
}

void MyApp::setUpWindow()
{
    resize(800, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    setWindowTitle(QStringLiteral("Calvetra"));
    showMaximized();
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
