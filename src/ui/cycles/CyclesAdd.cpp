/*
 * Fills a new cycle's form with defaults and remembered picks, then adds the cycle to the database
 * on save. Picks are written to Preferences as soon as they are made, whether or not the cycle is
 * saved.
 */
#include "cycles/CyclesAdd.h"

#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "db/DatabaseManager.h"
#include "settings/Preferences.h"

#include <QDateTime>
#include <QLineEdit>

namespace calvetra {

namespace {

// Uses a T where storedDate has a space: "2024-03-05T00:00:00.000". readDate accepts both.
QString preferenceDate(const QDate &date)
{
    return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

CyclesAdd::CyclesAdd(QWidget *parent)
    : CycleForm(QStringLiteral("أضافة دورة جديدة"), parent)
{
    setObjectName(QStringLiteral("CyclesAdd"));
    m_currency->setText(QStringLiteral("د.ع"));
    m_percentage->setText(QStringLiteral("30"));
    _loadSavedDates();
    _loadLookups({}, {});
    // Called last, when the form already holds its starting values.
    watchForLeaving(this);
}

void CyclesAdd::_loadSavedDates()
{
    const QString start = Preferences::value(Preferences::kStartTime);
    const QString end = Preferences::value(Preferences::kEndTime);
    // Tests for null, not empty: an empty remembered text is shown as it is.
    m_startTime->setText(start.isNull() ? QStringLiteral("08:00 AM") : start);
    m_endTime->setText(end.isNull() ? QStringLiteral("05:00 PM") : end);
    // A value that is not a date (edited by hand, an older program) counts as none.
    setStartDate(readDate(Preferences::value(Preferences::kStartDate)));
    setEndDate(readDate(Preferences::value(Preferences::kEndDate)));
    // The setters don't call datesPicked, so the duration is worked out here.
    _updateDuration();
}

void CyclesAdd::_updateDuration()
{
    if (!startDate().isValid() || !endDate().isValid())
        return;
    // The first day isn't counted: 1 to 31 March gives 30, and equal dates give 0. Without both
    // dates the duration text stays unchanged.
    m_duration->setText(QString::number(startDate().daysTo(endDate())) + QStringLiteral(" يوم"));
}

// A missing date leaves its remembered value in place.
void CyclesAdd::_saveDates()
{
    if (startDate().isValid())
        Preferences::setValue(Preferences::kStartDate, preferenceDate(startDate()));
    if (endDate().isValid())
        Preferences::setValue(Preferences::kEndDate, preferenceDate(endDate()));
}

void CyclesAdd::timePicked(bool start, const QString &text)
{
    Preferences::setValue(start ? Preferences::kStartTime : Preferences::kEndTime, text);
}

void CyclesAdd::datesPicked()
{
    _saveDates();
    _updateDuration();
}

void CyclesAdd::save()
{
    const std::optional<Values> values = readValues();
    if (!values)
        return;
    const qint64 id = DatabaseManager::instance().addCycle(
        values->title, values->duration, values->cost, values->currency, values->percentage, values->teacher,
        values->subject, values->startDate, values->endDate, values->day, values->timeStart, values->timeEnd);
    // An id above 0 means the row was added. Otherwise the form isn't marked as saved.
    if (id > 0)
        markSaved(this);
    showMessage(id > 0 ? QStringLiteral("تم الاضافة بنجاح") : QStringLiteral("لم يتم حفظ بنجاح"), this);
}

} // namespace calvetra
