#pragma once

#include "common/ManageScreen.h"

namespace calvetra {

class CycleCardDelegate;

// The cycles as cards with their financial report: every cycle, one teacher's, or the cycles one
// student is subscribed to (with that student's figures alone).
class CyclesManagement : public ManageScreen
{
    Q_OBJECT

public:
    explicit CyclesManagement(const QString &teacherId = {}, const QString &studentId = {}, QWidget *parent = nullptr);

    CycleCardDelegate *delegate() const { return m_delegate; }

    const Rows &rows() const { return list()->rowModel()->rows(); }

protected:
    void load(RowListModel *model) override;
    void cardButton(const QString &id, int row) override;

private:
    void toggleFinance(int row);
    void openEdit(const Row &row);

    QString m_teacherId;
    QString m_studentId;
    CycleCardDelegate *m_delegate;
};

} // namespace calvetra
