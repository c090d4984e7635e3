#pragma once

#include <QWidget>

namespace calvetra {

class HomeScreen;

// The main frame `myApp`: right to left, the title bar on top and the home screen below, wrapped
// by the loading strip. (Its file is not named myApp.h: that would clash with MyApp.h on
// file systems that ignore case, such as Windows'.)
class myApp : public QWidget
{
    Q_OBJECT

public:
    explicit myApp(QWidget *parent = nullptr);

    HomeScreen *homeScreen() const { return m_home; }

private:
    HomeScreen *m_home;
};

} // namespace calvetra
