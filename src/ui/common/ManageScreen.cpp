/*
 * Runs the shared cycle of a list screen: note the position, show the busy page, read the rows,
 * show them and return to the position. reload() starts the cycle and readRows() ends it in a
 * later turn of the event loop, with m_loading set in between. Derived screens supply load() and
 * cardButton().
 */
#include "common/ManageScreen.h"

#include "common/AppBar.h"
#include "common/DeleteSheet.h"
#include "common/FloatingAddButton.h"
#include "common/ListBody.h"
#include "common/Navigator.h"

#include <QDebug>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace calvetra {

namespace {
constexpr int kCornerMargin = 20;
} // namespace

ManageScreen::ManageScreen(const QString &title, const QString &emptyText, const QString &keyColumn, QWidget *parent)
    : QWidget(parent)
    , m_bar(new AppBar(title, this))
    , m_body(new ListBody(emptyText, this))
    , m_list(m_body->list())
    , m_keyColumn(keyColumn)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);
    connect(m_list, &CardListView::buttonClicked, this, [this](const QString &id, int row) {
        m_lastRow = row;
        cardButton(id, row);
    });
    connect(m_list, &CardListView::cardClicked, this, [this](int row) { m_lastRow = row; });
    // The first read waits for the screen to be on its way in, behind the busy circle.
    reload();
}

void ManageScreen::setCardDelegate(CardDelegate *delegate)
{
    m_list->setCardDelegate(delegate);
}

void ManageScreen::addRefreshAction()
{
    m_bar->addRefreshAction([this] { reload(); });
}

QToolButton *ManageScreen::addFloatingButton(const QString &tip)
{
    auto *button = new FloatingAddButton(this);
    button->setToolTip(tip);
    return button;
}

// resizeEvent() calls this again to keep the corner in place: in a screen 800 wide, a group 200
// wide goes to x = 800 - 200 - 20 = 580.
void ManageScreen::setCornerWidget(QWidget *corner)
{
    m_corner = corner;
    m_corner->setParent(this);
    m_corner->adjustSize();
    m_corner->move(width() - m_corner->width() - kCornerMargin, height() - m_corner->height() - kCornerMargin);
    m_corner->raise();
}

void ManageScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_corner)
        setCornerWidget(m_corner);
}

void ManageScreen::reload()
{
    // A reload during a reload keeps the position taken before the busy page replaced the list.
    if (!m_loading)
        m_position = m_list->position(m_keyColumn, m_lastRow);
    m_loading = true;
    m_body->showState(true);
    // Calls made before the queued read runs share that one read.
    if (m_readQueued)
        return;
    // The event loop gets to paint the busy circle before the read holds it up.
    m_readQueued = true;
    // The delay also lets the constructor call reload(): load() is pure virtual and must wait
    // until the derived object is built.
    QTimer::singleShot(0, this, &ManageScreen::readRows);
}

void ManageScreen::readRows()
{
    // Cleared before load(), so a reload asked for meanwhile queues another read.
    m_readQueued = false;
    // repaint() draws at once; update() would wait until the blocking load() was over.
    if (isVisible())
        m_body->repaint();
    try {
        load(m_list->rowModel());
    } catch (const std::exception &error) {
        // The list shown stays.
        qDebug().noquote() << QString::fromUtf8(error.what());
    }
    m_loading = false;
    m_body->showState(false);
    m_list->restorePosition(m_position, m_keyColumn);
    // The remembered row number may be out of date after the read; the restored current row
    // replaces it, or -1 if there is none.
    m_lastRow = m_list->currentIndex().row();
    emit loaded();
}

Route *ManageScreen::openOnTop(QWidget *screen)
{
    // The closed() signal comes after the slide out, so the read does not hold up the animation.
    Route *route = SlideRightRoute(screen);
    if (route)
        connect(route, &Route::closed, this, &ManageScreen::reload);
    return route;
}

void ManageScreen::confirmDelete(const QString &nameLine, std::function<bool()> remove)
{
    DeleteSheet::open(this, nameLine, m_deleting, std::move(remove), [this] { reload(); });
}

} // namespace calvetra
