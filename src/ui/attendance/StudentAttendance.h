#pragma once

#include "db/Rows.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace calvetra {

class CardListView;

// Every attendance record of one student, newest first, with the number of records and of
// distinct days.
class StudentAttendance : public QWidget
{
    Q_OBJECT

public:
    explicit StudentAttendance(const QString &studentId, QWidget *parent = nullptr);

    struct Stats
    {
        int total = 0;
        int unique = 0;
    };

    static Stats getAttendanceStats(const Rows &rows);
    // The stored yyyy-MM-dd in the one date format; a text that is no date is shown as it is.
    static QString formatDate(const QVariant &date);
    // Hours and minutes of HH:mm:ss; a text without ":" is shown as it is.
    static QString formatTime(const QVariant &time);

    void getData();

private:
    void showRows();

    QString m_studentId;
    Rows m_rows;
    bool m_loading = false;
    QString m_name;

    QStackedWidget *m_stack;
    QLabel *m_nameLabel;
    QLabel *m_totalCount;
    QLabel *m_uniqueCount;
    CardListView *m_list;
};

} // namespace calvetra
