#pragma once

#include "cycles/CycleForm.h"

namespace calvetra {

// The form of an existing cycle, filled from its report row. Picking dates here leaves the
// duration as typed and never touches the remembered values of the add form.
class CyclesEdit : public CycleForm
{
    Q_OBJECT

public:
    // An invalid date is "no date"; day and times may be the text "null".
    CyclesEdit(const QString &cycleId, const QString &title, const QString &duration, const QString &cost,
               const QString &currency, const QString &percentage, const QString &teacherId, const QString &subjectId,
               const QString &day, const QString &timeStart, const QString &timeEnd, const QDate &startDate,
               const QDate &endDate, QWidget *parent = nullptr);

private:
    void editCycle();

    void save() override { editCycle(); }

    QString m_cycleId;
};

} // namespace calvetra
