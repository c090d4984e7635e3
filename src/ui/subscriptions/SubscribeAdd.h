#pragma once

#include "db/Rows.h"
#include "students/StudentChoice.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace calvetra {

// The refusal of a second subscription of a student to the same cycle.
inline const QString kAlreadySubscribed = QStringLiteral("هذا الطالب مشترك في هذه الدورة مسبقاً");

// Subscribes a student to a cycle. Opened for a student or for a cycle, the form offers only the
// other choice. It stays open with its choices after a save; a student already subscribed to the
// cycle is refused.
class SubscribeAdd : public QWidget
{
    Q_OBJECT

public:
    explicit SubscribeAdd(const QString &studentId = {}, const QString &cycleId = {}, QWidget *parent = nullptr);

    QString chosenStudent() const { return m_studentId; }

    QString chosenCycle() const { return m_cycleId; }

    const Rows &shownStudents() const { return m_shown; }

private:
    void loadData();
    void chooseCycle(const QString &cycleId);
    void filterSearchResults(const QString &text);
    void showStudents();
    void save();

    QString m_givenStudent;
    QString m_givenCycle;
    QString m_studentId;
    QString m_cycleId;
    Rows m_cycles;
    students::StudentFilter m_students;
    Rows m_shown;
    Row m_cycleRow;
    bool m_loading = false;

    QComboBox *m_cycleCombo;
    QComboBox *m_studentCombo;
    QWidget *m_details;
    QLabel *m_detailsText;
    QLineEdit *m_search;
    QStackedWidget *m_saveArea;
    QPushButton *m_saveButton;
};

} // namespace calvetra
