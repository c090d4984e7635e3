#pragma once

#include "db/Rows.h"

#include <QWidget>

namespace calvetra {

class ListBody;

class CardListView;

// The subject register, newest first, with edit and delete on each card.
class SubjectManage : public QWidget
{
    Q_OBJECT

public:
    explicit SubjectManage(QWidget *parent = nullptr);

    // Reads the list again; a failed read keeps the list shown.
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
