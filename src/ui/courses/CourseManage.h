#pragma once

#include "db/Rows.h"

#include <QWidget>

namespace calvetra {

class ListBody;

class CardListView;

// The weekly timetable: one card per course, newest first, with edit and delete.
class CourseManage : public QWidget
{
    Q_OBJECT

public:
    explicit CourseManage(QWidget *parent = nullptr);

    void getData();

    CardListView *list() const { return m_list; }

    static inline const QString kEdit = QStringLiteral("edit");
    static inline const QString kDelete = QStringLiteral("delete");

private:
    void showBody();
    void onButton(const QString &id, int row);
    void openAdd();

    ListBody *m_body;
    CardListView *m_list;
    bool m_loading = true;
    bool m_deleting = false;
};

} // namespace calvetra
