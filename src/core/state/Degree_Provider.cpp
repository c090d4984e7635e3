/*
 * Holds the degree list, the sendings of one degree and the lecture picked for a new one, and
 * passes changes on to DatabaseManager. Ids are kept as text and turned into numbers by toId()
 * just before a store call. The writing methods turn a record flagged as an error, or a
 * std::exception before the write is confirmed, into false, whereas getDataDegree() and
 * getDataDegreeSend() end their loading state and throw on. setDegreeId() has to come before
 * updateStateDegree(), deleteDegree() and getDataDegreeSend(), which work on m_degreeId.
 */
#include "state/Degree_Provider.h"

#include "db/DatabaseManager.h"
#include "text/Bidi.h"

#include <QDebug>
#include <stdexcept>

namespace calvetra {

namespace {

void log(const QString &line)
{
    qDebug().noquote() << line;
}

qint64 toId(const QString &text)
{
    // "12" gives 12, while an empty text or "12a" throws. std::invalid_argument derives from
    // std::exception, so the writing methods catch it and answer false without calling the store.
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("Invalid id: \"%1\"").arg(text).toStdString());
    return id;
}

bool failed(const QVariantMap &record)
{
    // A record without an "error" entry counts as success, because a missing value converts to
    // false.
    return record.value(QStringLiteral("error")).toBool();
}

QString message(const QVariantMap &record)
{
    return record.value(QStringLiteral("msg")).toString();
}

} // namespace

Degree_Provider::Degree_Provider(QObject *parent)
    : QObject(parent)
    , m_study(QStringLiteral("صباحي"))
    , m_classTypes{QStringLiteral("A")}
{
}

void Degree_Provider::getDataDegree()
{
    m_loadingDegree = true;
    try {
        m_dataDegree = DatabaseManager::instance().fetchDegrees();
    } catch (...) {
        // Without this a failed read would leave the list marked as loading; the exception still
        // goes on to the caller.
        m_loadingDegree = false;
        emit changed();
        throw;
    }
    m_loadingDegree = false;
    emit changed();
}

bool Degree_Provider::addDegree(const QString &title, const QString &courseId)
{
    m_adding = true;
    emit changed();
    bool written = false;
    try {
        const QVariantMap record = DatabaseManager::instance().insertDegree(toId(courseId), title);
        if (failed(record)) {
            log(QStringLiteral("خطأ: ") + message(record));
        } else {
            // Set before the reload, so an exception from getDataDegree() cannot turn a written
            // degree into a false answer.
            written = true;
            getDataDegree();
        }
    } catch (const std::exception &) {
        // A failed reload after the insert leaves the degree written; the list shows it next time.
    }
    m_adding = false;
    emit changed();
    return written;
}

bool Degree_Provider::updateStateDegree(int state, int index)
{
    m_updatingState = true;
    emit changed();
    bool written = false;
    try {
        // m_degreeId names the degree that is written; index only picks the list row that mirrors
        // it and is not compared with that id, so the caller must pass the matching row. With
        // index -1 the state is still written and the answer is true, but the list stays as it
        // was.
        const QVariantMap record = DatabaseManager::instance().updateDegreeState(toId(m_degreeId), state);
        if (failed(record)) {
            log(QStringLiteral("خطأ: ") + message(record));
        } else {
            written = true;
            log(QStringLiteral("تم التحديث بنجاح"));
            // The list shows the new state without a reload.
            if (index >= 0 && index < m_dataDegree.size())
                m_dataDegree[index].insert(QStringLiteral("state"), qint64(state));
        }
    } catch (const std::exception &) {
    }
    m_updatingState = false;
    emit changed();
    return written;
}

bool Degree_Provider::deleteDegree()
{
    m_deleting = true;
    emit changed();
    bool deleted = false;
    try {
        // Neither m_dataDegree nor m_degreeId changes here: the deleted degree's row stays in the
        // list until the next getDataDegree().
        const QVariantMap record = DatabaseManager::instance().deleteDegreeById(toId(m_degreeId));
        if (failed(record))
            log(QStringLiteral("خطأ: ") + message(record));
        else
            deleted = true;
    } catch (const std::exception &) {
    }
    m_deleting = false;
    emit changed();
    return deleted;
}

void Degree_Provider::refreshGet(const QString &kind, const QVariant &value)
{
    if (kind == QLatin1String("class")) {
        m_selected = true;
        // A null value clears the level, after which getCourses() answers false and keeps the old
        // list.
        m_classId = value.isNull() ? QString() : value.toString();
        checkState();
    } else if (kind == QLatin1String("Study")) {
        m_selected = true;
        m_study = value.toString();
        checkState();
    } else if (kind == QLatin1String("ClassTypesSave")) {
        // Sections are only stored here; the courses and the chosen course stay as they are, and
        // the new sections take effect at the next getCourses().
        m_classTypes = value.toStringList();
    }
    emit changed();
}

void Degree_Provider::checkState()
{
    m_courseChosen = false;
    if (m_selected) {
        // Enabled and announced before the read, so the picker stays enabled even when
        // getCourses() answers false.
        m_coursePickerEnabled = true;
        emit changed();
        getCourses();
    } else {
        m_coursePickerEnabled = false;
        emit changed();
    }
}

bool Degree_Provider::getCourses()
{
    emit changed();
    bool ok = false;
    // An empty m_classId fails this conversion, which keeps level 0 from being queried in its
    // place.
    const qint64 classId = m_classId.toLongLong(&ok);
    if (!ok)
        return false;
    try {
        m_courses = DatabaseManager::instance().fetchDegreeCourses(classId, m_classTypes, m_study);
    } catch (const std::exception &) {
        return false;
    }
    emit changed();
    return true;
}

void Degree_Provider::refreshGetCourses(int index)
{
    if (index < 0 || index >= m_courses.size())
        return;
    // This refers into m_courses, so all fields are copied out before changed() is emitted: a slot
    // that calls getCourses() may replace the list.
    const Row &course = m_courses.at(index);
    m_courseChosen = true;
    m_subject = course.value(QStringLiteral("sub_title")).toString();
    m_courseId = course.value(QStringLiteral("cour_id")).toString();
    m_teacher = course.value(QStringLiteral("teacher")).toString();
    m_study = course.value(QStringLiteral("date_type")).toString();
    m_classId = course.value(QStringLiteral("class")).toString();
    m_classTitle = course.value(QStringLiteral("class_title")).toString();
    m_period = lecturePeriod(course.value(QStringLiteral("date_start")).toString(),
                             course.value(QStringLiteral("date_end")).toString());
    emit changed();
}

void Degree_Provider::getDataDegreeSend()
{
    m_loadingDegreeSend = true;
    try {
        // toId() runs inside the try, so an empty m_degreeId also ends the loading state before
        // its exception reaches the caller.
        m_dataDegreeSend = DatabaseManager::instance().fetchDegreeSendStudents(toId(m_degreeId));
    } catch (...) {
        m_loadingDegreeSend = false;
        emit changed();
        throw;
    }
    m_loadingDegreeSend = false;
    emit changed();
}

bool Degree_Provider::addDegreeSend(const QString &studentId, const QString &degreeId, const QString &number)
{
    emit changed();
    bool recorded = false;
    try {
        const QVariantMap record =
            DatabaseManager::instance().insertDegreeSend(toId(degreeId), toId(studentId), number);
        if (failed(record)) {
            log(QStringLiteral("خطأ: ") + message(record));
        } else {
            // Set first, so an exception from the reload is logged and the answer stays true. The
            // sending was stored under the degreeId argument, while the reload reads m_degreeId;
            // the new row shows up when both name the same degree.
            recorded = true;
            getDataDegreeSend();
        }
    } catch (const std::exception &error) {
        log(QStringLiteral("ex=") + QString::fromUtf8(error.what()));
    }
    emit changed();
    return recorded;
}

void Degree_Provider::reset()
{
    m_dataDegree.clear();
    m_loadingDegree = false;
    // With the id empty, toId() throws until setDegreeId() is called again, so no update or delete
    // can reach the store with an id from before the reset.
    m_degreeId.clear();
    m_dataDegreeSend.clear();
    m_loadingDegreeSend = false;
    m_updatingState = false;
    m_deleting = false;
    m_adding = false;
    m_study = QStringLiteral("صباحي");
    m_classTypes = {QStringLiteral("A")};
    m_classId.clear();
    m_selected = false;
    m_coursePickerEnabled = false;
    m_courses.clear();
    m_courseChosen = false;
    m_courseId.clear();
    m_subject.clear();
    m_teacher.clear();
    m_classTitle.clear();
    m_period.clear();
    emit changed();
}

} // namespace calvetra
