#include "common/DragScroll.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace calvetra {

void DragScroll::press(QAbstractScrollArea *area, const QPoint &globalPos)
{
    m_area = area;
    m_start = globalPos;
    m_startValue = area ? area->verticalScrollBar()->value() : 0;
    m_dragging = false;
}

bool DragScroll::move(const QPoint &globalPos)
{
    if (!m_area)
        return false;
    QScrollBar *bar = m_area->verticalScrollBar();
    const QPoint delta = globalPos - m_start;
    if (!m_dragging) {
        if (delta.manhattanLength() <= kThreshold || bar->maximum() == bar->minimum())
            return false;
        m_dragging = true;
    }
    bar->setValue(m_startValue - delta.y());
    return true;
}

void DragScroll::release()
{
    m_area = nullptr;
    m_dragging = false;
}

namespace {

// Widgets that use a drag themselves: selecting text, moving a slider, opening a list.
bool keepsTheMouse(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

// The scroll page that a drag from the widget moves: the nearest area around it that can scroll,
// when that is a page. A card list as tall as its cards is part of the page it sits on; one that
// scrolls, or any other scrolling view, handles the mouse itself.
QScrollArea *scrollPageOf(QWidget *widget)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (keepsTheMouse(w))
            return nullptr;
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        if (!area)
            continue;
        if (area->viewport() != w)
            return nullptr; // a scroll bar or a corner
        const QScrollBar *bar = area->verticalScrollBar();
        if (bar->maximum() > bar->minimum())
            return qobject_cast<QScrollArea *>(area);
    }
    return nullptr;
}

// Watches the presses of the whole program and turns the ones on a scroll page into drags once
// they move far enough.
class ScrollPageDragger : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            press(watched, static_cast<QMouseEvent *>(event));
            return false;
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }

private:
    void press(QObject *watched, const QMouseEvent *event)
    {
        // A press that its widget ignores is passed on to the parents: the same event comes by again.
        if (event->button() != Qt::LeftButton || !watched->isWidgetType() || event == m_press)
            return;
        endDrag();
        m_press = event;
        auto *widget = static_cast<QWidget *>(watched);
        if (QScrollArea *page = scrollPageOf(widget)) {
            m_target = widget;
            m_drag.press(page, event->globalPosition().toPoint());
        }
    }

    bool move(const QMouseEvent *event)
    {
        if (!m_drag.isArmed() || !(event->buttons() & Qt::LeftButton))
            return false;
        const bool wasDragging = m_drag.isDragging();
        if (!m_drag.move(event->globalPosition().toPoint()))
            return false;
        if (!wasDragging) {
            cancelPress(event);
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        }
        return true;
    }

    bool release(const QMouseEvent *event)
    {
        if (m_cancelling || event->button() != Qt::LeftButton)
            return false;
        m_press = nullptr;
        if (!m_drag.isArmed())
            return false;
        const bool dragged = m_drag.isDragging();
        endDrag();
        return dragged;
    }

    // The widget under the press lets go as if the pointer had left it first: a button is no
    // longer down and does not click.
    void cancelPress(const QMouseEvent *event)
    {
        if (!m_target)
            return;
        QMouseEvent letGo(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6), event->globalPosition(), Qt::LeftButton,
                          Qt::NoButton, event->modifiers());
        m_cancelling = true;
        QCoreApplication::sendEvent(m_target, &letGo);
        m_cancelling = false;
    }

    void endDrag()
    {
        if (m_drag.isDragging())
            QGuiApplication::restoreOverrideCursor();
        m_drag.release();
        m_target = nullptr;
    }

    DragScroll m_drag;
    QPointer<QWidget> m_target;
    const QMouseEvent *m_press = nullptr; // only compared, never read
    bool m_cancelling = false;
};

} // namespace

void DragScroll::enableForScrollPages(QApplication &app)
{
    static QPointer<ScrollPageDragger> dragger;
    if (dragger)
        return;
    dragger = new ScrollPageDragger(&app);
    app.installEventFilter(dragger);
}

} // namespace calvetra
