#pragma once

#include "db/Rows.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace calvetra {

// The attendance record of one student at one lecture over a chosen period: a calendar on which a
// range is picked by hand (first day, then last day), five quick ranges, and "انشاء تقرير" that
// prints the rows of the period.
class reportGet : public QWidget
{
    Q_OBJECT

public:
    reportGet(const QString &studentId, const QString &studentName, const QString &subjectTitle,
              const QString &lectureId, const QString &classTitle, QWidget *parent = nullptr);

    enum class QuickRange { Daily, Weekly, Monthly, Yearly, All };

    // The first and last day a quick button selects on `today`.
    static std::pair<QDate, QDate> quickRange(QuickRange range, const QDate &today);

    // A range reported by the picker (by hand or by a button); loads its rows.
    void onSelectionChanged(const QDate &start, const QDate &end);

    QString periodLabel() const { return m_periodLabel; }

    const Rows &rows() const { return m_rows; }

    QDate highlightStart() const { return m_highlightStart; }

    QDate highlightEnd() const { return m_highlightEnd; }

private:
    void getData();
    void highlight(const QDate &start, const QDate &end);
    void onDayClicked(const QDate &day);
    void createReport();

    QString m_studentId;
    QString m_studentName;
    QString m_subjectTitle;
    QString m_lectureId;
    QString m_classTitle;

    Rows m_rows;
    QString m_periodLabel;
    QDate m_start;
    QDate m_end;
    QDate m_highlightStart;
    QDate m_highlightEnd;
    bool m_waitingForEnd = false;

    QLabel *m_label;
    QCalendarWidget *m_calendar;
};

} // namespace calvetra
