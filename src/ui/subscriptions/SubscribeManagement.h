#pragma once

#include "common/ManageScreen.h"

namespace calvetra {

class SubscribeCardDelegate;

// The subscriptions of every student, or of one, with what each has paid; cancels a subscription
// and leads to new subscriptions and payments.
class SubscribeManagement : public ManageScreen
{
    Q_OBJECT

public:
    explicit SubscribeManagement(const QString &studentId = {}, QWidget *parent = nullptr);

    SubscribeCardDelegate *delegate() const { return m_delegate; }

    // Every listed subscription (the list itself reads them a page at a time).
    const Rows &rows();

protected:
    void load(RowListModel *model) override;
    void cardButton(const QString &id, int row) override;

private:
    QString m_studentId;
    SubscribeCardDelegate *m_delegate;
};

} // namespace calvetra
