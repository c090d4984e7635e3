#pragma once

#include "db/Rows.h"

#include <QStringList>
#include <QWidget>

namespace calvetra {

class CardListView;

// The teachers' earnings column: "احصائية الارباح" and one card per earnings row. The list is as tall
// as its cards; the column around it scrolls.
class TeacherEarnings : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherEarnings(QWidget *parent = nullptr);

    void setRows(const Rows &rows);

    CardListView *list() const { return m_list; }

    // The six lines of one card, top to bottom (the rule sits between the fourth and the fifth).
    static QStringList lines(const Row &row);

private:
    CardListView *m_list;
};

} // namespace calvetra
