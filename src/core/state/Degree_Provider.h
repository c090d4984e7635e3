#pragma once

#include "db/Rows.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace calvetra {

// The shared state of the degree screens: the degree list, the sending list of the degree on
// screen, the busy flags, and the lecture chosen for a new degree. Every change ends with
// changed(). Nothing here shows a message: operations answer whether they succeeded and the
// screen speaks.
class Degree_Provider : public QObject
{
    Q_OBJECT

public:
    explicit Degree_Provider(QObject *parent = nullptr);

    // --- Degree list ---
    const Rows &dataDegree() const { return m_dataDegree; }

    bool isLoadingDegree() const { return m_loadingDegree; }

    // --- The degree on the sending screen ---
    const QString &degreeId() const { return m_degreeId; }

    void setDegreeId(const QString &degreeId) { m_degreeId = degreeId; }

    const Rows &dataDegreeSend() const { return m_dataDegreeSend; }

    bool isLoadingDegreeSend() const { return m_loadingDegreeSend; }

    bool isUpdatingState() const { return m_updatingState; }

    bool isDeleting() const { return m_deleting; }

    bool isAdding() const { return m_adding; }

    // --- Lecture choice of a new degree ---
    const QString &study() const { return m_study; }

    const QStringList &classTypes() const { return m_classTypes; }

    // Empty while no level was chosen.
    const QString &classId() const { return m_classId; }

    bool isSelected() const { return m_selected; }

    bool isCoursePickerEnabled() const { return m_coursePickerEnabled; }

    const Rows &courses() const { return m_courses; }

    bool isCourseChosen() const { return m_courseChosen; }

    const QString &courseId() const { return m_courseId; }

    const QString &subject() const { return m_subject; }

    const QString &teacher() const { return m_teacher; }

    const QString &classTitle() const { return m_classTitle; }

    // lecturePeriod of the chosen course.
    const QString &period() const { return m_period; }

    // Reloads the degree list. A failed read keeps the previous list and throws after notifying.
    void getDataDegree();

    // Writes a new degree for the course (its cour_id as text) and reloads the list. True when the
    // degree was written ("تم الاضافة بنجاح" is then the screen's to show); false otherwise (logged).
    bool addDegree(const QString &title, const QString &courseId);

    // Sets the current degree's state (0 or 1) and mirrors it in the degree list row at index.
    // True when the state was written.
    bool updateStateDegree(int state, int index);

    // Deletes the current degree with its sendings. True when it is gone; the screen closes its
    // dialog either way.
    bool deleteDegree();

    // "class" (level id), "Study" (shift) or "ClassTypesSave" (list of sections).
    void refreshGet(const QString &kind, const QVariant &value);
    // Un-chooses the course; with a selection made, enables the picker and reads the courses.
    void checkState();
    // Reads the courses of the chosen level, sections and shift. Without a level, or when the
    // read fails, the courses read before stay and the answer is false.
    bool getCourses();
    // Chooses the course at index of courses(); its shift and level become the chosen ones.
    void refreshGetCourses(int index);

    // Reloads the sending list of the current degree. A failed read throws after notifying.
    void getDataDegreeSend();

    // Records that the number was sent the degree and reloads the sending list. True when the
    // sending was recorded (the screen then closes its dialog); false otherwise (logged).
    bool addDegreeSend(const QString &studentId, const QString &degreeId, const QString &number);

    // Back to the state of a new program (after a restore or a wipe).
    void reset();

signals:
    void changed();

private:
    Rows m_dataDegree;
    bool m_loadingDegree = false;
    QString m_degreeId;
    Rows m_dataDegreeSend;
    bool m_loadingDegreeSend = false;
    bool m_updatingState = false;
    bool m_deleting = false;
    bool m_adding = false;

    QString m_study;
    QStringList m_classTypes;
    QString m_classId;
    bool m_selected = false;
    bool m_coursePickerEnabled = false;
    Rows m_courses;
    bool m_courseChosen = false;
    QString m_courseId;
    QString m_subject;
    QString m_teacher;
    QString m_classTitle;
    QString m_period;
};

} // namespace calvetra
