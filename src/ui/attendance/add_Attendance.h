#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace calvetra {

class CardListView;
class ProgressIndicator;

// Marks present, by hand, a student without a card: the students of the lecture's class who have
// no attendance for it on the day, one of them ticked, and "تسجيل حضور".
class add_Attendance : public QWidget
{
    Q_OBJECT

public:
    add_Attendance(const QStringList &classTypes, const QString &classLevel, const QString &study,
                   const QString &courseId, const QString &day, QWidget *parent = nullptr);

    std::optional<qint64> chosenStudent() const { return m_chosen; }

    // Ticks the student (or unticks it when it is the chosen one).
    void toggleStudent(int row);

private:
    void getData();
    void showRows();
    void addAttendance();

    QStringList m_classTypes;
    QString m_classLevel;
    QString m_study;
    QString m_courseId;
    QString m_day;

    bool m_loading = true;
    bool m_recording = false;
    std::optional<qint64> m_chosen;

    QLabel *m_count;
    QStackedWidget *m_stack;
    CardListView *m_list;
    QPushButton *m_recordButton;
    ProgressIndicator *m_recordProgress;
};

} // namespace calvetra
