/*
 * Stacks the title bar over the network strip in one margin-free, right-to-left column and hands
 * that strip the home screen, keeping a pointer to it for callers.
 */
#include "shell/MainFrame.h"

#include "common/Navigator.h"
#include "shell/CheckNetwork.h"
#include "shell/CustomWindowTitleBar.h"
#include "shell/HomeScreen.h"
#include "shell/InfoApp.h"

#include <QVBoxLayout>

namespace calvetra {

myApp::myApp(QWidget *parent)
    : QWidget(parent)
    , m_home(new HomeScreen)
{
    setObjectName(QStringLiteral("myApp"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    CustomWindowTitleBar::setIconAction([] { SlideRightRoute(new InfoApp); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CustomWindowTitleBar(this));
    // Stretch 1 gives it the height the title bar leaves.
    layout->addWidget(new CheckNetwork(m_home, this), 1);
}

} // namespace calvetra
