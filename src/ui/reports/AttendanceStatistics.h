#pragma once

#include "db/Rows.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace calvetra {

class AppBar;
class CardListView;

// The attendance statistics: the students of one level, shift and sections ranked by how often they
// attended one lecture, printed with their attendance and absence shares, and the way to each
// student's attendance report. Its choices are its own, apart from the attendance screen's.
class AttendanceStatistics : public QWidget
{
    Q_OBJECT

public:
    explicit AttendanceStatistics(QWidget *parent = nullptr);

    const Rows &rows() const { return m_rows; }

    const Rows &lectures() const { return m_lectures; }

    int studyDays() const { return m_studyDays; }

    QString shift() const { return m_shift; }

    QStringList sections() const { return m_sections; }

    QString sectionsText() const;

    bool lectureChosen() const { return m_lectureChosen; }

    QString firstDate() const { return m_firstDate; }

    QString lastDate() const { return m_lastDate; }

    // Choosing a lecture of the sheet, by its place in the lecture list.
    void chooseLecture(int index);
    void openStudentSheet(int row);
    void print();

private:
    void getData();
    void getLectures();
    void clearChoices();
    void chooseShift(const QString &shift);
    void chooseLevel(int comboIndex);
    void chooseSections();
    void openLectureSheet();
    void redraw();

    Rows m_rows;
    Rows m_lectures;
    QString m_classId;
    QString m_classTitle;
    QString m_shift = QStringLiteral("صباحي");
    QStringList m_sections{QStringLiteral("A")};
    bool m_lectureChosen = false;
    QString m_lectureId;
    QString m_subjectTitle;
    QString m_teacherName;
    QString m_lectureClassTitle;
    QString m_lecturePeriod;
    int m_studyDays = 0;
    QString m_firstDate;
    QString m_lastDate;

    AppBar *m_bar;
    QComboBox *m_shiftBox;
    QPushButton *m_sectionsButton;
    QComboBox *m_levelBox;
    QWidget *m_lectureInfo;
    QLabel *m_lectureTitle;
    QLabel *m_lectureLine;
    QStackedWidget *m_listStack;
    CardListView *m_list;
};

} // namespace calvetra
