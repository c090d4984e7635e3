#pragma once

#include "db/Rows.h"

#include <QWidget>

class QWidget;

namespace calvetra {

class CardListView;
class ListBody;
class SubscribeCardDelegate;

// The subscriptions of every student, or of one, with what each has paid; cancels a subscription
// and leads to new subscriptions and payments.
class SubscribeManagement : public QWidget
{
    Q_OBJECT

public:
    explicit SubscribeManagement(const QString &studentId = {}, QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    SubscribeCardDelegate *delegate() const { return m_delegate; }

    // Every listed subscription (the list itself reads them a page at a time).
    const Rows &rows();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void getData();
    void confirmDelete(int row);
    void openOnTop(QWidget *screen);

    QString m_studentId;
    bool m_loading = true;
    bool m_deleting = false;
    ListBody *m_body;
    CardListView *m_list;
    SubscribeCardDelegate *m_delegate;
    QWidget *m_actions;
};

} // namespace calvetra
