#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QToolButton;

namespace calvetra {

// The program's own title bar: icon (opens the institute settings), name, and the minimise,
// maximise/restore and close buttons. Dragging it moves the frameless window.
class CustomWindowTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit CustomWindowTitleBar(QWidget *parent = nullptr);

    // What a click on the icon opens; set once by the shell.
    static void setIconAction(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateMaximizeIcon();

    QToolButton *m_maximize;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace calvetra
