#pragma once

#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QApplication;

namespace calvetra {

// Scrolling by dragging with the mouse, as with a finger. A press only arms it: the drag starts
// once the pointer has moved past kThreshold and the area has somewhere to go, so clicks (and a
// hand that trembles a little) stay clicks.
class DragScroll
{
public:
    static constexpr int kThreshold = 8;

    // Arms a drag of the area from this point (global coordinates).
    void press(QAbstractScrollArea *area, const QPoint &globalPos);
    // Follows the pointer, scrolling the area once the drag has started. True while dragging.
    bool move(const QPoint &globalPos);
    void release();

    bool isArmed() const { return !m_area.isNull(); }
    bool isDragging() const { return m_dragging; }

    // Every QScrollArea of the program (the scroll pages) can then be dragged by its content. A
    // press on a button or a card inside still clicks unless it turns into a drag; text fields,
    // drop-down lists and sliders keep the mouse to themselves.
    static void enableForScrollPages(QApplication &app);

private:
    QPointer<QAbstractScrollArea> m_area;
    QPoint m_start;
    int m_startValue = 0;
    bool m_dragging = false;
};

} // namespace calvetra
