#pragma once

#include "db/Rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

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

// "name — level — الشعبة section" of a row with fullname, class_title and classType, each piece
// isolated, as forms name a student.
QString studentWithClass(const Row &row);

// The student choice of the payment and subscription forms: the drop-down of the students the
// search finds, the search field under it, and a line naming the chosen student with level and
// section. Only a student on screen is ever chosen: a new search clears the choice, and a student
// given by the caller is named on the line with neither drop-down nor search.
class StudentPicker : public QWidget
{
    Q_OBJECT

public:
    explicit StudentPicker(QWidget *parent = nullptr);

    // Offers every student (the "student" lookup, by name) and chooses the first.
    void offerEveryone();
    // Offers these lookup rows and chooses the first.
    void offer(Rows students);
    // The caller's student, read from the store; nobody is chosen when it no longer exists.
    void fix(const QString &studentId);

    // The chosen student's id; empty when none is on screen.
    QString chosenId() const { return m_chosen.value(QStringLiteral("stud_id")).toString(); }

    // Whether there is any student to choose.
    bool hasStudents() const { return m_fixed ? !m_chosen.isEmpty() : !m_filter.all().isEmpty(); }

    QComboBox *box() const { return m_box; }

    QLineEdit *searchField() const { return m_search; }

signals:
    void chosenChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &text);
    void choose(int index);
    void showChosen();

    bool m_fixed = false;
    StudentFilter m_filter;
    Rows m_shown;
    Row m_chosen;
    QLabel *m_caption;
    QComboBox *m_box;
    QLineEdit *m_search;
    QLabel *m_line;
};

} // namespace calvetra::students
