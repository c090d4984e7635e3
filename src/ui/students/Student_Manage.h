#pragma once

#include "db/Rows.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace calvetra {

class AppBar;
class BottomSheet;
class CardListView;

// The student register: every student as a card, found by name or listed by level, shift and
// section; leads to adding, editing, showing, deleting, subscribing and paying.
class Student_Manage : public QWidget
{
    Q_OBJECT

public:
    explicit Student_Manage(QWidget *parent = nullptr);

    // Every listed student (the list itself reads them a page at a time).
    const Rows &rows();
    // How many students the list holds in all.
    qint64 total() const { return m_total; }

    QString mode() const { return m_mode; }

    CardListView *list() const { return m_list; }

    // Opens the sheets of a card, as a click on it does.
    void openCardSheet(int row);
    void StudentDelete(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void getData();
    void change(const QString &panel);
    void showRows();
    void onSearchText(const QString &text);
    void clearSearch();
    void chooseFilter();
    void clearFilter();
    void onButton(const QString &id, int row);
    void openEdit(const Row &row);
    void openAndReload(QWidget *screen);
    // Reads the list again and brings the user back to the card they were on.
    void reloadInPlace();
    void StudentDelete_Code(const Row &row, BottomSheet *sheet);
    void updateActionIcons();

    // The row of a card, or null when there is none.
    const Row *rowOf(int row) const;

    qint64 m_total = 0;
    bool m_loading = false;
    bool m_deleting = false;
    bool m_searchOpen = false;
    bool m_sortOpen = false;
    QString m_mode = QStringLiteral("show");
    QString m_shift = QStringLiteral("صباحي");
    QString m_section = QStringLiteral("A");
    QString m_level;
    QString m_levelTitle;

    AppBar *m_bar;
    QToolButton *m_filterAction;
    QToolButton *m_searchAction;
    QWidget *m_searchPanel;
    QLineEdit *m_searchField;
    QWidget *m_filterPanel;
    QComboBox *m_shiftBox;
    QComboBox *m_sectionBox;
    QComboBox *m_levelBox;
    QStackedWidget *m_body;
    QLabel *m_empty;
    CardListView *m_list;
    QPushButton *m_add;
    int m_lastRow = -1;
};

} // namespace calvetra
