#pragma once

#include "common/ManageScreen.h"
#include "db/Rows.h"

namespace calvetra {

// The teacher register: one card per teacher with statistics, edit and delete.
class TeacherManage : public ManageScreen
{
    Q_OBJECT

public:
    explicit TeacherManage(QWidget *parent = nullptr);

    // Ids of the card buttons.
    static inline const QString kStatistics = QStringLiteral("statistics");
    static inline const QString kEdit = QStringLiteral("edit");
    static inline const QString kDelete = QStringLiteral("delete");

protected:
    void load(RowListModel *model) override;
    void cardButton(const QString &id, int row) override;

private:
    void openStatistics(const Row &teacher);
    void openEdit(const Row &teacher);
};

} // namespace calvetra
