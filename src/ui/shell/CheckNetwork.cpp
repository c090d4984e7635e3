/*
 * Keeps one screen and a loading strip in the same area, with the strip lying over the top of the
 * screen instead of pushing it down. No layout manages the two: resizeEvent gives both their
 * geometry. The changed signal of the home holder runs refresh, which shows or hides the strip,
 * and the constructor calls it once for the starting state.
 */
#include "shell/CheckNetwork.h"

#include "common/AppBar.h"
#include "common/PlainLabel.h"
#include "shell/Theme.h"
#include "state/Home_Provider.h"
#include "state/Providers.h"

#include <QHBoxLayout>
#include <QLabel>

namespace calvetra {

namespace {
constexpr int kStripHeight = 25;
}

CheckNetwork::CheckNetwork(QWidget *screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
    , m_strip(new QWidget(this))
{
    setObjectName(QStringLiteral("CheckNetwork"));
    screen->setParent(this);

    m_strip->setObjectName(QStringLiteral("loadingStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(QStringLiteral("#loadingStrip { background: rgba(103, 58, 183, 204); }"));
    auto *layout = new QHBoxLayout(m_strip);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto *text = plainLabel(QStringLiteral("جار التحميل..."), m_strip);
    text->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(text);
    layout->addWidget(new ProgressIndicator(m_strip, 16, Qt::white));
    layout->addStretch(1);

    connect(&providers::home(), &Home_Provider::changed, this, &CheckNetwork::refresh);
    refresh();
}

void CheckNetwork::refresh()
{
    m_strip->setVisible(!providers::home().ready());
    // The strip is created before the screen becomes a child, so without this it would lie hidden
    // beneath the screen.
    m_strip->raise();
}

void CheckNetwork::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_screen->setGeometry(rect());
    m_strip->setGeometry(0, 0, width(), kStripHeight);
}

} // namespace calvetra
