#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace calvetra {

class TimeField;

// The choices of a course, shared by CourseAdd and CourseEdit: shift / section / level, subject,
// teacher, day, the end and start times, and the action button.
class CourseForm : public QWidget
{
    Q_OBJECT

public:
    CourseForm(const QString &buttonText, QWidget *parent);

    // The seven days in the order the drop-down offers them.
    static QStringList days();

    // Loads the teacher and then the subject lookup; a list that is not empty starts on its first
    // entry. A lookup that fails stays empty (saving then fails and says so).
    void loadLookups();

    QComboBox *studyBox() const { return m_study; }

    QComboBox *sectionBox() const { return m_section; }

    QComboBox *levelBox() const { return m_level; }

    QComboBox *subjectBox() const { return m_subject; }

    QComboBox *teacherBox() const { return m_teacher; }

    QComboBox *dayBox() const { return m_day; }

    TimeField *startField() const { return m_start; }

    TimeField *endField() const { return m_end; }

    QPushButton *button() const { return m_button; }

    // The chosen ids as text; empty when nothing is chosen.
    QString levelId() const;
    QString subjectId() const;
    QString teacherId() const;

    // Choose the entry standing for an id; an id that is not offered leaves nothing chosen.
    void selectLevel(const QString &classId);
    void selectSubject(const QString &subId);
    void selectTeacher(const QString &teachId);
    // Choose the entry with this text; one not offered leaves the box as it is.
    static void selectText(QComboBox *box, const QString &text);

    void setSaving(bool saving);

private:
    QStackedWidget *m_stack;
    QComboBox *m_study;
    QComboBox *m_section;
    QComboBox *m_level;
    QComboBox *m_subject;
    QComboBox *m_teacher;
    QComboBox *m_day;
    TimeField *m_end;
    TimeField *m_start;
    QPushButton *m_button;
};

} // namespace calvetra
