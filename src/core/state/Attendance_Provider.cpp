/*
 * Keeps the attendance screen's setup and the rows loaded for it, and records or deletes
 * attendance through DatabaseManager. A new shift, level or section list empties the present rows
 * and goes through afterSetupChange(), which switches the lecture off, reloads the lecture list
 * and counts the students again. refreshGetCourses() then chooses a lecture, which getData() and
 * qr_check() require before they call the store. One operation can emit changed() several times,
 * so the fields a screen reads have to be right before each emit, not just at the end.
 */
#include "state/Attendance_Provider.h"

#include "app/Clock.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "text/Bidi.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <exception>

namespace calvetra {

namespace {

// Day texts sent to the store use this pattern. In Qt MM is the month and mm the minutes, so the
// case of the letters matters.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

} // namespace

Attendance_Provider::Attendance_Provider(QObject *parent)
    : QObject(parent)
    , m_study(QStringLiteral("صباحي"))
    , m_classTypes{QStringLiteral("A")}
    , m_attendanceDay(Clock::today())
{
}

QString Attendance_Provider::attendanceDayText() const
{
    return m_attendanceDay.toString(kDateFormat);
}

int Attendance_Provider::presentStudents() const
{
    // Counts distinct stud_id values: rows for students 7, 7 and 9 give 2, although three rows
    // were loaded.
    QSet<qint64> students;
    for (const Row &row : m_presentRows)
        students.insert(row.value(QStringLiteral("stud_id")).toLongLong());
    return static_cast<int>(students.size());
}

int Attendance_Provider::absentStudents() const
{
    // The clamp covers a total that is lower than the students present, for instance one still at
    // 0 because counting failed: 0 in total and 2 present give 0, not -2.
    return std::max(0, m_totalStudent - presentStudents());
}

bool Attendance_Provider::isReady() const
{
    // m_courseId outlives a change of setup, so it cannot show alone that a lecture is chosen;
    // m_courseChosen, which checkState() clears, has to be tested as well.
    return !m_classTypes.isEmpty() && !m_courseId.isEmpty() && hasClassLevel() && m_courseChosen && m_selectionMade;
}

bool Attendance_Provider::refreshGet(const QString &kind, const QVariant &value)
{
    bool applied = true;
    if (kind == QLatin1String("class")) {
        m_selectionMade = true;
        m_classLevel = value.toString();
        // Emptied before afterSetupChange(), because checkState() emits changed() on the way and a
        // redraw would still find the students of the previous level.
        m_presentRows.clear();
        afterSetupChange();
    } else if (kind == QLatin1String("ClassTypesSave")) {
        const QStringList sections = value.toStringList();
        // The comparison depends on order: A, B against B, A counts as a change and switches the
        // lecture off. Sections do not set m_selectionMade, so the lecture list stays disabled
        // until a level or shift was chosen.
        if (sections != m_classTypes) {
            // Sections that were not applied one tick at a time still switch the lecture off.
            m_classTypes = sections;
            m_presentRows.clear();
            afterSetupChange();
        }
    } else if (kind == QLatin1String("Study")) {
        m_selectionMade = true;
        m_study = value.toString();
        m_presentRows.clear();
        afterSetupChange();
    } else if (kind == QLatin1String("qr")) {
        if (isReady()) {
            m_captureOn = !m_captureOn;
            m_panelOpen = false;
        } else {
            applied = false;
            emit message(QStringLiteral("حدد البيانات اولاً"));
        }
    } else {
        applied = false;
    }
    emit changed();
    return applied;
}

void Attendance_Provider::refreshGetCourses(int index)
{
    if (index < 0 || index >= m_courses.size())
        return;
    const Row course = m_courses.at(index);
    m_courseChosen = true;
    m_subTitle = course.value(QStringLiteral("sub_title")).toString();
    m_courseId = course.value(QStringLiteral("cour_id")).toString();
    m_teacherName = course.value(QStringLiteral("teacher")).toString();
    // The lecture's shift and level are taken over before getData() and getTotalStudent() run,
    // since both query by m_study and m_classLevel. The sections stay as ticked.
    m_study = course.value(QStringLiteral("date_type")).toString();
    m_classLevel = course.value(QStringLiteral("class")).toString();
    m_classTitle = course.value(QStringLiteral("class_title")).toString();
    m_coursePeriod = lecturePeriod(course.value(QStringLiteral("date_start")).toString(),
                                   course.value(QStringLiteral("date_end")).toString());
    emit changed();
    getData();
    getTotalStudent();
}

void Attendance_Provider::checkState()
{
    m_courseChosen = false;
    if (m_selectionMade) {
        m_coursesEnabled = true;
        getCourses();
    } else {
        m_coursesEnabled = false;
    }
    emit changed();
}

void Attendance_Provider::getCourses()
{
    // Without a level the list becomes empty; toInt() of an empty text is 0, and the store would
    // be asked for that level.
    m_courses = hasClassLevel() ? store().fetchAttendanceCourses(m_classLevel.toInt(), m_classTypes, m_study) : Rows();
    emit changed();
}

void Attendance_Provider::getTotalStudent()
{
    if (!hasClassLevel())
        return;
    m_totalLoading = true;
    emit changed();
    // A std::exception is logged and leaves the previous total in place, and the lines after the
    // catch still end the loading state and notify.
    try {
        const Rows rows =
            store().getData(QStringLiteral("totalStudent"), {{QStringLiteral("study"), m_study},
                                                             {QStringLiteral("class"), m_classLevel.toInt()},
                                                             {QStringLiteral("classTypes"), m_classTypes}});
        m_totalStudent = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("total")).toInt();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error counting students: ") + QString::fromUtf8(error.what());
    }
    m_totalLoading = false;
    emit changed();
}

void Attendance_Provider::getData()
{
    // A lecture switched off by a new shift, level or sections shows nothing until one is chosen.
    if (!hasClassLevel() || !m_courseChosen || m_courseId.isEmpty())
        return;
    Rows rows = store().fetchAttendanceStudents(m_classLevel.toInt(), m_classTypes, m_courseId.toInt(),
                                                attendanceDayText(), m_study);
    const int count = static_cast<int>(rows.size());
    // Compared before m_presentCount is overwritten. That field holds the count of the last load
    // and is not touched when a setup change empties m_presentRows. Going from 3 to 4 rows asks
    // for the sound; 4 to 4 and 4 to 0 stay silent.
    if (count != m_presentCount && count != 0)
        playSound();
    m_presentRows = std::move(rows);
    m_presentCount = count;
    m_busy = false;
    emit changed();
}

void Attendance_Provider::playSound()
{
    emit soundRequested();
}

bool Attendance_Provider::selectStartDate(const QDate &picked)
{
    // Both limits can be picked themselves. Without a chosen lecture a new day is still taken and
    // the answer is true, but getData() returns at its guard.
    if (!picked.isValid() || picked < firstDay() || picked > lastDay() || picked == m_attendanceDay)
        return false;
    m_attendanceDay = picked;
    emit changed();
    getData();
    return true;
}

AttendanceOutcome Attendance_Provider::qr_check(const QString &code)
{
    m_busy = true;
    emit changed();
    AttendanceOutcome outcome;
    if (!isReady())
        outcome = {AttendanceOutcome::NotReady, QStringLiteral("حدد البيانات اولاً")};
    else
        outcome = recordAttendance(m_courseId.toInt(), QStringLiteral("card"), code);
    if (!outcome.message.isEmpty())
        emit message(outcome.message);
    if (outcome.recorded())
        getData();
    // getData() clears the flag only after a load, so the outcomes that recorded nothing need it
    // cleared here.
    m_busy = false;
    emit changed();
    return outcome;
}

bool Attendance_Provider::DeleteAttendance(const Rows &rows, int index)
{
    if (index < 0 || index >= rows.size())
        return false;
    emit deleteRequested(rows.at(index), index);
    return true;
}

bool Attendance_Provider::DeleteAttendance_Code(const Rows &rows, int index)
{
    emit changed();
    bool deleted = false;
    if (index >= 0 && index < rows.size()) {
        bool hasId = false;
        // The id is read before getData() runs, because rows may be the very list presentRows()
        // refers to, which the reload replaces. A row without a numeric a_id leaves hasId false,
        // and nothing is deleted.
        const qint64 id = rows.at(index).value(QStringLiteral("a_id")).toLongLong(&hasId);
        if (hasId)
            deleted = store().deleteAttendance(id);
    }
    if (deleted) {
        getData();
        emit message(QStringLiteral("تم الحذف بنجاح"));
    } else {
        emit message(QStringLiteral("لم يتم حذف بنجاح"));
    }
    emit changed();
    return deleted;
}

void Attendance_Provider::setSection(const QString &letter, bool on)
{
    // Ticking a section twice keeps one copy, and a new one goes to the end, so the list follows
    // the order of ticking.
    if (on && !m_classTypes.contains(letter))
        m_classTypes.append(letter);
    else if (!on)
        m_classTypes.removeAll(letter);
    m_presentRows.clear();
    afterSetupChange();
}

void Attendance_Provider::clearLecture()
{
    m_presentRows.clear();
    afterSetupChange();
}

void Attendance_Provider::change()
{
    m_panelOpen = !m_panelOpen;
    m_captureOn = false;
    emit changed();
}

void Attendance_Provider::close()
{
    m_captureOn = false;
}

AttendanceOutcome Attendance_Provider::recordAttendance(int courseId, const QString &form, const QString &code)
{
    const InstituteSettings &settings = AppSettings::current();
    // A year made of spaces alone counts as missing, and the store is not called.
    if (!settings.present || settings.theYear.trimmed().isEmpty())
        return {AttendanceOutcome::NoAcademicYear, QStringLiteral("أدخل معلومات المعهد (السنة) اولاً")};
    return outcomeOf(store().insertAttendance(courseId, form, code, settings.theYear));
}

AttendanceOutcome Attendance_Provider::outcomeOf(const Row &result)
{
    // The order of the tests decides: "done" wins over everything, an error comes before a state,
    // and a state other than "User not found" means already recorded. An answer with none of
    // these, such as an empty row, ends as Failed without a reason.
    if (result.value(QStringLiteral("id")).toString() == QLatin1String("done"))
        return {AttendanceOutcome::Recorded, QStringLiteral("تم تسجيل الحضور بنجاح")};
    const QString failed = QStringLiteral("لم يتم تسجيل الحضور");
    if (result.value(QStringLiteral("error")).toBool()) {
        const QString reason = result.value(QStringLiteral("msg")).toString();
        return {AttendanceOutcome::Failed, reason.isEmpty() ? failed : failed + QStringLiteral("\n ") + reason};
    }
    if (result.contains(QStringLiteral("state"))) {
        if (result.value(QStringLiteral("state")).toString() == QLatin1String("User not found"))
            return {AttendanceOutcome::UnknownCard, QString()};
        return {AttendanceOutcome::AlreadyRecorded, QStringLiteral("تم تسجيل الحضور بالفعل من قبل")};
    }
    return {AttendanceOutcome::Failed, failed};
}

void Attendance_Provider::afterSetupChange()
{
    // Has to come first: it clears m_courseChosen, which makes getData() return at its guard, and
    // the total is then counted for the new setup.
    checkState();
    getData();
    getTotalStudent();
}

void Attendance_Provider::reset()
{
    m_study = QStringLiteral("صباحي");
    m_classTypes = {QStringLiteral("A")};
    m_classLevel.clear();
    m_selectionMade = false;
    m_coursesEnabled = false;
    m_courses.clear();
    m_courseChosen = false;
    m_courseId.clear();
    m_subTitle.clear();
    m_teacherName.clear();
    m_classTitle.clear();
    m_coursePeriod.clear();
    // Read from the clock again, since the day may have changed after the object was built.
    m_attendanceDay = Clock::today();
    m_totalStudent = 0;
    m_totalLoading = false;
    m_presentRows.clear();
    // Back to 0, so the first load that finds rows differs from it and asks for the sound.
    m_presentCount = 0;
    m_busy = false;
    m_captureOn = false;
    m_panelOpen = false;
    emit changed();
}

} // namespace calvetra
