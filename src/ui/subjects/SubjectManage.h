#pragma once

#include "common/ManageScreen.h"

namespace calvetra {

// The subject register, newest first, with edit and delete on each card.
class SubjectManage : public ManageScreen
{
    Q_OBJECT

public:
    explicit SubjectManage(QWidget *parent = nullptr);

    static inline const QString kEdit = QStringLiteral("edit");
    static inline const QString kDelete = QStringLiteral("delete");

protected:
    void load(RowListModel *model) override;
    void cardButton(const QString &id, int row) override;
};

} // namespace calvetra
