/*
 * Declares a widget that keeps the rows it lists in m_rows next to the search field and the card
 * list that work on them.
 */
#pragma once

#include "db/Rows.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace calvetra {

class CardListView;

// The students marked as graduated, whatever their level, found by name.
class GraduatingStudents : public QWidget
{
    Q_OBJECT

public:
    explicit GraduatingStudents(QWidget *parent = nullptr);

    const Rows &rows() const { return m_rows; }

    CardListView *list() const { return m_list; }

    void openCardSheet(int row);

private:
    void getData();
    void change();
    void showRows();

    Rows m_rows;
    bool m_loading = false;
    bool m_searchOpen = false;

    // None of these pointers has an initialiser, so the constructor must set them before other
    // code reads them.
    QToolButton *m_searchAction;
    QWidget *m_searchPanel;
    QLineEdit *m_searchField;
    QStackedWidget *m_body;
    QLabel *m_empty;
    CardListView *m_list;
};

} // namespace calvetra
