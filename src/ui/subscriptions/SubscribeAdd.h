#pragma once

#include "db/Rows.h"
#include "students/StudentChoice.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace calvetra {

// The refusal of a second subscription of a student to the same cycle.
inline const QString kAlreadySubscribed = QStringLiteral("هذا الطالب مشترك في هذه الدورة مسبقاً");

// Subscribes a student to a cycle. Opened for a student or for a cycle, the form offers only the
// other choice (the given student stays named on screen). It stays open with its choices after a
// save; a student already subscribed to the cycle is refused.
class SubscribeAdd : public QWidget
{
    Q_OBJECT

public:
    explicit SubscribeAdd(const QString &studentId = {}, const QString &cycleId = {}, QWidget *parent = nullptr);

    QString chosenStudent() const { return m_students->chosenId(); }

    QString chosenCycle() const { return m_cycleId; }

private:
    void loadData();
    void chooseCycle(const QString &cycleId);
    void save();

    QString m_givenStudent;
    QString m_givenCycle;
    QString m_cycleId;
    Rows m_cycles;
    Row m_cycleRow;
    bool m_loading = false;

    QComboBox *m_cycleCombo;
    students::StudentPicker *m_students;
    QWidget *m_details;
    QLabel *m_detailsText;
    QStackedWidget *m_saveArea;
    QPushButton *m_saveButton;
};

} // namespace calvetra
