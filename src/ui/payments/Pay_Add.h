#pragma once

#include "db/Rows.h"
#include "students/StudentChoice.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace calvetra {

// "أضافة دفع": records a payment of a student towards a cycle. A given student or cycle is fixed
// and its choice hidden. The amount typed is remembered for the next opening.
class Pay_Add : public QWidget
{
    Q_OBJECT

public:
    explicit Pay_Add(const QString &studentId = {}, const QString &cycleId = {}, QWidget *parent = nullptr);

    QString chosenStudent() const;

    QString chosenCycle() const { return m_cycleId; }

    bool isBusy() const { return m_busy; }

    void save();

private:
    void loadCycles();
    void chooseCycle(const QString &cycleId);
    void showCycleDetails();
    void setBusy(bool busy);
    // Asks before a payment for a cycle the student is not subscribed to; true to go on.
    bool confirmUnsubscribed(const QString &studentId);

    bool m_busy = false;
    bool m_cycleGiven;
    QString m_cycleId;
    Rows m_cycles;
    Row m_cycleRow;

    QComboBox *m_cycleBox;
    QWidget *m_cycleDetails;
    QLabel *m_cycleText;
    students::StudentPicker *m_students;
    QLineEdit *m_amount;
    QLineEdit *m_currency;
    QComboBox *m_method;
    QStackedWidget *m_saveArea;
    QPushButton *m_save;
};

} // namespace calvetra
