#pragma once

#include <QWidget>

namespace calvetra {

// The main window page: shows the main frame and, while it exists, turns every request to close
// the window into the exit question.
class MyHomePageWindows : public QWidget
{
    Q_OBJECT

public:
    explicit MyHomePageWindows(QWidget *parent = nullptr);
    ~MyHomePageWindows() override;

    // The page listening for close requests, or nullptr (during the splash screen).
    static MyHomePageWindows *listener();

    // Asks "هل أنت متأكد أنك تريد الخروج من التطبيق؟"; true when the user answered "نعم".
    bool onWindowClose();

private:
    bool m_asking = false;
};

} // namespace calvetra
