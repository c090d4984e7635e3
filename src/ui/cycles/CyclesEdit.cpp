/*
 * Fills the form from the texts of an existing cycle and writes the edited values back under the
 * same id. The constructor turns missing values into defaults or empty choices, and editCycle does
 * the saving.
 */
#include "cycles/CyclesEdit.h"

#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"

#include <QDebug>
#include <QLineEdit>

namespace calvetra {

namespace {

bool isNullText(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("null");
}

} // namespace

CyclesEdit::CyclesEdit(const QString &cycleId, const QString &title, const QString &duration, const QString &cost,
                       const QString &currency, const QString &percentage, const QString &teacherId,
                       const QString &subjectId, const QString &day, const QString &timeStart, const QString &timeEnd,
                       const QDate &startDate, const QDate &endDate, QWidget *parent)
    : CycleForm(QStringLiteral("تعديل بيانات الدورة"), parent)
    , m_cycleId(cycleId)
{
    setObjectName(QStringLiteral("CyclesEdit"));
    m_cost->setText(cost);
    m_currency->setText(currency);
    m_percentage->setText(percentage);
    m_duration->setText(duration);
    m_title->setText(title);
    setStartDate(startDate);
    setEndDate(endDate);
    // A missing time is shown as a default, which a save then stores like a typed one.
    m_endTime->setText(isNullText(timeEnd) ? QStringLiteral("9:00 AM") : timeEnd);
    m_startTime->setText(isNullText(timeStart) ? QStringLiteral("8:00 AM") : timeStart);
    QStringList days;
    // The text "null" means no days. Otherwise it is split at commas, trimmed and stripped of
    // empty parts, so "A, , B" gives A and B.
    if (day != QLatin1String("null")) {
        for (const QString &part : day.split(QLatin1Char(','))) {
            if (!part.trimmed().isEmpty())
                days << part.trimmed();
        }
    }
    setDays(days);
    // Selects the cycle's own teacher and subject by id.
    _loadLookups(teacherId, subjectId);
    watchForLeaving(this);
}

// readValues has already told the user why it gave nothing, so that case returns silently.
void CyclesEdit::editCycle()
{
    const std::optional<Values> values = readValues();
    if (!values)
        return;
    // Starts at 0 so that an exception, once logged, ends in the same failure message as an update
    // that changed no row.
    int changed = 0;
    try {
        changed = DatabaseManager::instance().updateCycle(
            m_cycleId.toLongLong(), values->title, values->duration, values->cost, values->currency, values->percentage,
            values->teacher, values->subject, values->startDate, values->endDate, values->day, values->timeStart,
            values->timeEnd);
    } catch (const std::exception &error) {
        qDebug().noquote() << QString::fromUtf8(error.what());
    }
    if (changed > 0)
        markSaved(this);
    showMessage(changed > 0 ? QStringLiteral("تم التحديث بنجاح") : QStringLiteral("لم يتم حفظ التعديلات"), this);
}

} // namespace calvetra
