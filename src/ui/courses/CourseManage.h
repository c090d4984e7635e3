#pragma once

#include "common/ManageScreen.h"

namespace calvetra {

// The weekly timetable: one card per course, newest first, with edit and delete.
class CourseManage : public ManageScreen
{
    Q_OBJECT

public:
    explicit CourseManage(QWidget *parent = nullptr);

    static inline const QString kEdit = QStringLiteral("edit");
    static inline const QString kDelete = QStringLiteral("delete");

protected:
    void load(RowListModel *model) override;
    void cardButton(const QString &id, int row) override;
};

} // namespace calvetra
