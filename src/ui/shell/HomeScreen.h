#pragma once

#include <QWidget>

class QStackedWidget;
class QToolButton;

namespace calvetra {

class NavigationBar;

// The body of the main frame under the title bar: four pages chosen with a side rail on wide
// windows and a bottom bar on narrow ones, and the information button that opens About.
class HomeScreen : public QWidget
{
    Q_OBJECT

public:
    // Below this width the rail gives way to the bottom bar.
    static constexpr int kRailMinWidth = 600;
    static constexpr int kBackupPage = 3;

    explicit HomeScreen(QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }

    // Shows one of the four pages, as a tap on its entry does.
    void selectPage(int index) { _onItemTapped(index); }

    bool showsRail() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _onItemTapped(int index);
    void _loadSettings();
    void applyWidth();
    void placeInfoButton();
    QWidget *page(int index);

    int m_selectedIndex = 0;
    bool m_wide = true;
    NavigationBar *m_rail;
    NavigationBar *m_bar;
    QStackedWidget *m_pages;
    QList<QWidget *> m_pageWidgets;
    QToolButton *m_infoButton;
};

// The rail or the bottom bar: the four entries, the selected one highlighted.
class NavigationBar : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Rail, Bar };

    explicit NavigationBar(Kind kind, QWidget *parent = nullptr);

    void setSelected(int index);

    int selected() const { return m_selected; }

    // Bar only: room left free in the middle for the docked information button.
    static constexpr int kDockGap = 72;

signals:
    void tapped(int index);

private:
    Kind m_kind;
    int m_selected = 0;
    QList<class NavigationEntry *> m_entries;
};

} // namespace calvetra
