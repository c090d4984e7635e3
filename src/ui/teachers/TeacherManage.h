#pragma once

#include "db/Rows.h"

#include <QWidget>

namespace calvetra {

class ListBody;

class CardListView;

// The teacher register: one card per teacher with statistics, edit and delete.
class TeacherManage : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherManage(QWidget *parent = nullptr);

    // Reads the list again; a failed read keeps the list shown.
    void getData();

    CardListView *list() const { return m_list; }

    // Ids of the card buttons.
    static inline const QString kStatistics = QStringLiteral("statistics");
    static inline const QString kEdit = QStringLiteral("edit");
    static inline const QString kDelete = QStringLiteral("delete");

private:
    void showBody();
    void onButton(const QString &id, int row);
    void openStatistics(const Row &teacher);
    void openEdit(const Row &teacher);
    void openAdd();
    void confirmDelete(const Row &teacher);

    ListBody *m_body;
    CardListView *m_list;
    bool m_loading = true;
    bool m_deleting = false;
};

} // namespace calvetra
