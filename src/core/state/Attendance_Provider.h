#pragma once

#include "db/Rows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

namespace calvetra {

// What became of one attempt to record a student present, and the text the screen shows for it
// (empty: nothing is shown).
struct AttendanceOutcome
{
    enum Kind {
        Recorded,        // a row was added for today
        AlreadyRecorded, // the student is already present at this lecture today in this year
        UnknownCard,     // no student has the card code; the card reader stays silent
        Failed,          // not recorded: an invalid id or a database error, the reason in message
        NoAcademicYear,  // the institute's year was never saved; nothing was tried
        NotReady,        // the setup has no chosen lecture; nothing was tried
    };

    Kind kind = Failed;
    QString message;

    bool recorded() const { return kind == Recorded; }
};

// The shared setup of the attendance screen: shift, sections, level, day and lecture, the
// students present at that lecture on that day, and the card reader's capture switch. Screens
// watch changed() and redraw; texts to show arrive through message(), the warning sound through
// soundRequested() and the delete confirmation through deleteRequested().
class Attendance_Provider : public QObject
{
    Q_OBJECT

public:
    explicit Attendance_Provider(QObject *parent = nullptr);

    // --- The setup ---
    const QString &study() const { return m_study; }

    const QStringList &classTypes() const { return m_classTypes; }

    const QString &classLevel() const { return m_classLevel; } // class_id as text; empty: none

    bool hasClassLevel() const { return !m_classLevel.isEmpty(); }

    bool selectionMade() const { return m_selectionMade; }

    bool coursesEnabled() const { return m_coursesEnabled; }

    const Rows &courses() const { return m_courses; }

    // --- The chosen lecture ---
    bool courseChosen() const { return m_courseChosen; }

    const QString &courseId() const { return m_courseId; } // cour_id as text; kept until another is chosen

    const QString &subTitle() const { return m_subTitle; }

    const QString &teacherName() const { return m_teacherName; }

    const QString &classTitle() const { return m_classTitle; }

    const QString &coursePeriod() const { return m_coursePeriod; } // lecturePeriod of the chosen lecture

    // --- The day and what was loaded for it ---
    QDate attendanceDay() const { return m_attendanceDay; }

    QString attendanceDayText() const; // yyyy-MM-dd

    int totalStudent() const { return m_totalStudent; }

    bool totalLoading() const { return m_totalLoading; }

    const Rows &presentRows() const { return m_presentRows; }

    int presentCount() const { return m_presentCount; } // rows at the last load

    // Students present and absent for the counters. A student recorded twice (in two academic
    // years on one day) counts once, so present + absent is the total.
    int presentStudents() const;
    int absentStudents() const;

    // --- Flags ---
    bool busy() const { return m_busy; }

    bool captureOn() const { return m_captureOn; }

    bool panelOpen() const { return m_panelOpen; }

    // Level, sections and a lecture chosen since the last change of shift, sections or level.
    bool isReady() const;

    // The range the day picker offers.
    static QDate firstDay() { return QDate(1900, 1, 1); }

    static QDate lastDay() { return QDate(2100, 1, 1); }

    // Applies one choice: "class" (value: class_id text), "ClassTypesSave" (value: list of
    // section letters), "Study" (value: shift) or "qr" (no value: toggles capture when the setup
    // is ready, else messages "حدد البيانات اولاً" and answers false). Always notifies.
    bool refreshGet(const QString &kind, const QVariant &value = QVariant());

    // Chooses lecture `index` of courses(); its shift and level replace the panel's.
    void refreshGetCourses(int index);

    // Switches the lecture off; enables and reloads the lecture list when a choice was made.
    void checkState();
    void getCourses();
    void getTotalStudent();
    // Reloads the present rows of the chosen lecture on the attendance day; asks for the sound
    // when their number changed to a non-zero one.
    void getData();
    void playSound();

    // Takes a day picked by the user; answers whether the day changed (and reloaded).
    bool selectStartDate(const QDate &picked);

    // Records a card code for the chosen lecture, today, in the current academic year.
    // Messages the outcome's text when it has one.
    AttendanceOutcome qr_check(const QString &code);

    // Asks the screen (deleteRequested) to confirm deleting present row `index` of rows.
    bool DeleteAttendance(const Rows &rows, int index);
    // Deletes row `index` of rows and reloads. Messages "تم الحذف بنجاح" and answers true (close
    // the sheet), or messages "لم يتم حذف بنجاح" and answers false (keep it open).
    bool DeleteAttendance_Code(const Rows &rows, int index);

    // Ticking or unticking one section in the sections dialog: applied at once, lecture off.
    void setSection(const QString &letter, bool on);
    // The panel's clear button: empties the present rows and switches the lecture off.
    void clearLecture();

    // Opens or closes the choice panel; capture off.
    void change();
    // Capture off without notifying (the screen is going away).
    void close();

    // Records form "id" (code: stud_id) or "card" for a lecture in the current academic year
    // and turns the answer into an outcome; what the manual entry page calls as well.
    static AttendanceOutcome recordAttendance(int courseId, const QString &form, const QString &code);
    // The outcome of an insertAttendance answer.
    static AttendanceOutcome outcomeOf(const Row &result);

    // Back to the state of a new program (after a restore or a wipe).
    void reset();

signals:
    void changed();
    // A text for the message popup.
    void message(const QString &text);
    // Play "sounds/Warrning.wav" once.
    void soundRequested();
    // Open the delete sheet for this present row; on confirmation call DeleteAttendance_Code.
    void deleteRequested(const QVariantMap &row, int index);

private:
    void afterSetupChange();

    QString m_study;
    QStringList m_classTypes;
    QString m_classLevel;
    bool m_selectionMade = false;
    bool m_coursesEnabled = false;
    Rows m_courses;

    bool m_courseChosen = false;
    QString m_courseId;
    QString m_subTitle;
    QString m_teacherName;
    QString m_classTitle;
    QString m_coursePeriod;

    QDate m_attendanceDay;
    int m_totalStudent = 0;
    bool m_totalLoading = false;
    Rows m_presentRows;
    int m_presentCount = 0;

    bool m_busy = false;
    bool m_captureOn = false;
    bool m_panelOpen = false;
};

} // namespace calvetra
