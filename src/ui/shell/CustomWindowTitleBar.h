#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

class QToolButton;

namespace calvetra {

// The program's own title bar: icon (opens the institute settings), name, and the minimise,
// maximise/restore and close buttons. Dragging it moves the frameless window; dragging a maximised
// window first restores it under the mouse, as a desktop title bar does.
class CustomWindowTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit CustomWindowTitleBar(QWidget *parent = nullptr);

    // What a click on the icon opens; set once by the shell.
    static void setIconAction(std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateMaximizeIcon();
    void restoreUnder(const QPoint &globalPos);

    QToolButton *m_maximize;
    QWidget *m_watched = nullptr;
    bool m_maximizedOnIcon = false;
    bool m_dragging = false;
    bool m_restorePending = false;
    QPoint m_pressPos;
    QPoint m_dragOffset;
};

} // namespace calvetra
