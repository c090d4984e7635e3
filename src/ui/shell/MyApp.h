#pragma once

#include <QWidget>

namespace calvetra {

class Navigator;

// The program's one window: frameless, with its own title bar drawn by the screens inside.
// It holds the stack of frames and screens.
class MyApp : public QWidget
{
    Q_OBJECT

public:
    explicit MyApp(QWidget *parent = nullptr);

    // Size 800 × 600, centred, titled "Calvetra", focused, then maximised.
    void setUpWindow();

    // Brings the window to the front when a second copy of the program starts.
    void bringToFront();

    Navigator *navigator() const { return m_navigator; }

    // Builds the frame again from the splash screen (after a restore replaced the database).
    static void restartFrame();

protected:
    // While the main window page exists every close request becomes the exit question.
    void closeEvent(QCloseEvent *event) override;

private:
    Navigator *m_navigator;
};

} // namespace calvetra
