#pragma once

#include "db/Rows.h"

#include <QAbstractListModel>
#include <QHash>

class QComboBox;

namespace calvetra::students {

// The students a form offers (lookup rows with stud_id) and the ones a typed query finds among
// them. Made once per list, so a keystroke costs one search, not a pass over every row.
class StudentFilter
{
public:
    // Also readies the search, so the first keystroke does not wait for it.
    explicit StudentFilter(Rows all = {});

    const Rows &all() const { return m_all; }

    // The students the query finds, in the order of the search (text/NameSearch.h); all of them,
    // as they are, for an empty query. A failed search is logged and finds nobody. Students added
    // since the list was read are not offered.
    Rows matching(const QString &query) const;

private:
    Rows m_all;
    QHash<qint64, qsizetype> m_position;
};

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
