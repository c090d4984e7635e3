#pragma once

#include "audit/AuditTrail.h"
#include "common/CardList.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimer;

namespace calvetra {

class ListBody;

// One record: the kind and the local time, the description, and the values before and after.
class AuditCard : public CardDelegate
{
    Q_OBJECT

public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &row) const override;
    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const override;
};

// "سجل العمليات": the record of changes, newest first, filtered by kind and day and searched; printed
// as a table. Warns when a record does not verify or the log is incomplete against this computer's
// anchor, and says when the anchor cannot vouch for older records. Nothing here changes a record.
class AuditLog : public QWidget
{
    Q_OBJECT

public:
    explicit AuditLog(QWidget *parent = nullptr);

    CardListView *list() const { return m_list; }

    // The chain checked again (the warning) and the list read again.
    void reload();
    // The list read again under the filters.
    void getData();

private:
    void checkChain();
    void printList();
    QString filterLine() const;
    // The records the filters choose, all of them.
    audit::Filter filter() const;

    QLabel *m_warning;
    QLabel *m_anchorNote;
    QComboBox *m_kind;
    QCheckBox *m_dayOn;
    QDateEdit *m_day;
    QLineEdit *m_search;
    QTimer *m_searchDelay;
    ListBody *m_body;
    CardListView *m_list;
};

} // namespace calvetra
