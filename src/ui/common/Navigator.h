#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace calvetra {

class Route;

// The stack of frames and screens inside the window. The bottom entry is the main frame; every
// other screen is pushed on top with SlideRightRoute and popped when it closes.
class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator screens are pushed on: the last one created that still exists.
    static Navigator *current();

    // Tests turn the slides off so that pushes and pops finish at once.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    // Pushes a route (the title bar and the screen) with a 350 ms slide up from the bottom edge.
    Route *push(QWidget *screen);

    // Replaces everything with `frame`, revealed over 2 s growing upward from the bottom centre.
    void replaceAll(QWidget *frame);

    // Pops the top route (reversing the slide); the route emits closed() once it is gone.
    void pop();
    // Pops the route holding `widget` and every route above it.
    void popTo(QWidget *widget);

    // Escape and Alt+Left: closes an open list, or else the top screen's open bottom sheet, or else
    // goes back as its back arrow does (which asks first when typed values would be lost).
    void goBack();

    int depth() const { return int(m_pages.size()); }

    QWidget *top() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void finishPop(QWidget *page);

    QList<QPointer<QWidget>> m_pages;
    // An open list closed on this key press: the same press must not also leave the screen.
    bool m_popupTookKey = false;
};

// One screen pushed on the navigator: the program's title bar above the screen.
class Route : public QWidget
{
    Q_OBJECT

public:
    Route(QWidget *screen, QWidget *parent);

    QWidget *screen() const { return m_screen; }

    // The route a widget sits in, or nullptr.
    static Route *of(const QWidget *widget);

signals:
    // The route was popped; the screen below may reload.
    void closed();

private:
    QWidget *m_screen;
};

// Opens `screen` on top of the current one, under its own title bar.
Route *SlideRightRoute(QWidget *screen);

// Replaces the whole frame (the splash hand-over, the restart after a restore).
void PageTransition(QWidget *frame);

// Closes the route holding `screen` (its back arrow).
void closeScreen(QWidget *screen);

} // namespace calvetra
