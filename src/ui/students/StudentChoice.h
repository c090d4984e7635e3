#pragma once

#include "db/Rows.h"

#include <QAbstractListModel>

class QComboBox;

namespace calvetra::students {

// The students of `all` (lookup rows with stud_id) that the query finds, in the order the search
// gives (text/NameSearch.h); all of them, as they are, for an empty query. A failed search is
// logged and finds nobody.
Rows matchingStudents(const Rows &all, const QString &query);

// The student drop-down of the payment and subscription forms: "level / name" per row, the id as
// text in Qt::UserRole. One model reset per keystroke, however many students match.
class StudentChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(Rows rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    Rows m_rows;
};

// Shows the rows in the box (giving it a StudentChoiceModel the first time) and selects the chosen
// id, or nothing when that student is not among them. Emits no signal of the box.
void fillStudentChoice(QComboBox *box, Rows rows, const QString &chosenId);

} // namespace calvetra::students
