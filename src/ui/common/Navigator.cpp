/*
 * Keeps a stack of pages, the frame at the bottom and a Route for each screen above it, and
 * animates the changes. push() and pop() change m_pages at once, while the widgets catch up when
 * their slide ends: layoutPages() then hides covered pages, and finishPop() emits closed() and
 * deletes the popped one. The free functions reach the stack through the navigator created last.
 * Entries are QPointers, so a page deleted elsewhere reads as null instead of dangling.
 */
#include "common/Navigator.h"

#include "common/BottomSheet.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "shell/CustomWindowTitleBar.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
QPointer<Navigator> &currentNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

// One switch shared by all navigators.
bool &animations()
{
    static bool enabled = true;
    return enabled;
}

constexpr int kSlideMs = 350;
constexpr int kRevealMs = 2000;
} // namespace

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
    currentNavigator() = this;
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &Navigator::goBack);
    }
    qApp->installEventFilter(this);
}

// Installed on the application, so it sees keys meant for other widgets too. It only notes them
// and lets each event pass on.
bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    // A drop-down list closes itself on the key press, and on X11 the shortcut then fires for the
    // same press: remember that the list had it until the press is handled.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        QApplication::activePopupWidget() && !m_popupTookKey) {
        m_popupTookKey = true;
        QTimer::singleShot(0, this, [this] { m_popupTookKey = false; });
    }
    return QWidget::eventFilter(watched, event);
}

Navigator::~Navigator() = default;

Navigator *Navigator::current()
{
    return currentNavigator();
}

void Navigator::setAnimationsEnabled(bool enabled)
{
    animations() = enabled;
}

bool Navigator::animationsEnabled()
{
    return animations();
}

// Skips entries whose widget is already gone, so the answer is the topmost live page or nullptr.
QWidget *Navigator::top() const
{
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

Route *Navigator::push(QWidget *screen)
{
    MessagePopup::dismissStale();
    // Done before the screen is shown, so that what its constructors filled in does not count as
    // typed by the user.
    rememberIfWatched(screen);
    auto *route = new Route(screen, this);
    m_pages.append(route);
    route->setGeometry(rect());
    route->show();
    route->raise();
    if (animations()) {
        auto *slide = new QPropertyAnimation(route, "pos", route);
        slide->setDuration(kSlideMs);
        slide->setStartValue(QPoint(0, height()));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        // The page below stays visible during the slide; layoutPages() hides it only once it is
        // fully covered.
        connect(slide, &QPropertyAnimation::finished, this, &Navigator::layoutPages);
        // The route was just shown at its final place; this moves it below the edge before it can
        // be painted there.
        route->move(0, height());
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        layoutPages();
    }
    screen->setFocus();
    return route;
}

// The new frame is the whole stack from the start, so depth() is 1 while the old pages still show
// behind the reveal. They are deleted without closed(), so nothing reloads for them.
void Navigator::replaceAll(QWidget *frame)
{
    MessagePopup::dismissStale();
    const QList<QPointer<QWidget>> old = m_pages;
    m_pages = {frame};
    frame->setParent(this);
    frame->setGeometry(rect());
    frame->show();
    frame->raise();
    auto dropOld = [old] {
        for (const QPointer<QWidget> &page : old) {
            if (page)
                page->deleteLater();
        }
    };
    if (!animations()) {
        dropOld();
        return;
    }
    // Grows upward from the bottom centre, fast at first and slow at the end.
    auto *reveal = new QPropertyAnimation(frame, "geometry", frame);
    reveal->setDuration(kRevealMs);
    // In a 400 x 700 navigator the frame starts as an empty rectangle at (200, 700).
    reveal->setStartValue(QRect(width() / 2, height(), 0, 0));
    reveal->setEndValue(rect());
    reveal->setEasingCurve(QEasingCurve::OutCubic);
    connect(reveal, &QPropertyAnimation::finished, this, [this, dropOld] {
        dropOld();
        layoutPages();
    });
    reveal->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::pop()
{
    QWidget *page = top();
    if (!page || m_pages.size() <= 1)
        return;
    MessagePopup::dismissStale();
    // Removed before the slide, so top() already names the page below, and another pop() takes
    // that one instead of this page again.
    m_pages.removeAll(page);
    // layoutPages() had hidden the page below; it must be visible while the top one slides off it.
    if (QWidget *below = top())
        below->show();
    if (!animations()) {
        finishPop(page);
        return;
    }
    auto *slide = new QPropertyAnimation(page, "pos", this);
    slide->setDuration(kSlideMs);
    slide->setStartValue(page->pos());
    slide->setEndValue(QPoint(0, height()));
    slide->setEasingCurve(QEasingCurve::InCubic);
    // The page may be deleted by other means before the slide ends.
    QPointer<QWidget> guard(page);
    connect(slide, &QPropertyAnimation::finished, this, [this, guard] {
        if (guard)
            finishPop(guard);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::popTo(QWidget *widget)
{
    Route *route = Route::of(widget);
    // A route already sliding out is no longer in the list, so a second click on its back arrow
    // does not pop the screen below.
    if (!route || !m_pages.contains(route))
        return;
    // With frame, A, B and C on the stack, popTo(A) pops C and B here and A after the loop.
    while (top() && top() != route)
        pop();
    pop();
}

// Takes the first step that applies: close a popup, ignore a key a popup has used, dismiss a
// sheet, leave the screen. One key press thus undoes one layer, and the bottom page is not left.
void Navigator::goBack()
{
    // An open list (a drop-down, a date picker, a completer) takes Escape for itself.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (m_popupTookKey)
        return;
    auto *route = qobject_cast<Route *>(top());
    if (!route || m_pages.size() <= 1)
        return;
    if (BottomSheet *sheet = BottomSheet::openOn(route->screen())) {
        sheet->dismiss();
        return;
    }
    // The screen's own arrow, so a screen that does more when it is left does it here too.
    auto *back = route->screen()->findChild<QToolButton *>(QStringLiteral("backButton"));
    if (back && back->isEnabled())
        back->click();
    else
        pop();
}

void Navigator::finishPop(QWidget *page)
{
    page->hide();
    // Listeners run while the route still exists. Its deletion waits for the event loop, since
    // this can be running inside a click handler of the very screen being closed.
    if (auto *route = qobject_cast<Route *>(page))
        emit route->closed();
    page->deleteLater();
    if (QWidget *below = top())
        below->setFocus();
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void Navigator::layoutPages()
{
    // Dead entries go first: a null at the end would count as the top page and leave every live
    // page hidden.
    m_pages.removeAll(nullptr);
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        QWidget *page = m_pages.at(i);
        page->setGeometry(rect());
        // Only the top page needs to paint; the ones below keep their state.
        page->setVisible(i == m_pages.size() - 1);
    }
}

Route::Route(QWidget *screen, QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("Route"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CustomWindowTitleBar(this));
    // The layout makes the route the parent of the screen, so deleting the route deletes the
    // screen with it.
    layout->addWidget(screen, 1);
}

// Starts with the widget itself, so a Route given here is its own answer.
Route *Route::of(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *route = qobject_cast<Route *>(w))
            return route;
    }
    return nullptr;
}

// A navigator must exist already; the assertion checks this in debug builds only. Whatever the
// name says, push() moves the screen up from the bottom edge.
Route *SlideRightRoute(QWidget *screen)
{
    Navigator *navigator = Navigator::current();
    Q_ASSERT(navigator);
    return navigator->push(screen);
}

void PageTransition(QWidget *frame)
{
    Navigator *navigator = Navigator::current();
    Q_ASSERT(navigator);
    navigator->replaceAll(frame);
}

// Also closes whatever lies above the screen, and does nothing when there is no navigator.
void closeScreen(QWidget *screen)
{
    if (Navigator *navigator = Navigator::current())
        navigator->popTo(screen);
}

} // namespace calvetra
