/*
 * Stores, changes and looks up students, and writes audit entries for changes to existing ones.
 * Name searches go through one shared in-memory index that yields ids, which studentRows then
 * turns into rows; when NameQuery finds nothing to search by in the text, counting and listing
 * fall back to a LIKE query. The recorded changes in this code share one order: open a
 * RecordedWrite, change the rows, append the entries, commit last, and leave before the commit if
 * no row changed. addStudent and updateStudent report errors as false, while the other methods let
 * exceptions through to the caller.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "store/StudentSearch.h"
#include "text/NameSearch.h"

#include <QDebug>
#include <QHash>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace calvetra {

namespace {

// The columns of a student row, as the list, details, edit and graduates screens read them.
#define STUDENT_ROW_COLUMNS                                                                                            \
    "student.stud_id, student.fullname AS stud_name, student.class AS class_id, classes.class_title AS class, "        \
    "student.classType, student.study, student.gender, student.phone1, student.phone2, student.address, "              \
    "student.code, student.isFree, student.isSingle, student.isDeferred, student.isLeft, student.isGraduate, "         \
    "student.deferDate, student.leftDate, student.graduateDate, student.date "

#define STUDENT_ROW_FROM "FROM student INNER JOIN classes ON classes.class_id = student.class "

// The id breaks ties between equal names; without it, two students of the same name could swap
// places between pages, and one could be shown twice.
const char *const kSearchSql =
    "SELECT " STUDENT_ROW_COLUMNS STUDENT_ROW_FROM "WHERE student.fullname LIKE ? ESCAPE '\\' "
    "ORDER BY student.fullname ASC, student.stud_id ASC LIMIT ? OFFSET ?";

// Counted over the table in its own order: by the level's index, every student would be one lookup
// scattered over the file ("+" keeps that index out of the plan).
const char *const kSearchCountSql =
    "SELECT COUNT(*) FROM student INNER JOIN classes ON classes.class_id = +student.class "
    "WHERE student.fullname LIKE ? ESCAPE '\\' ";

// Ties in the stored time (bulk imports share a second) fall back to the id, so "newest first"
// still holds and the order never depends on the query plan.
const char *const kSortSql = "SELECT " STUDENT_ROW_COLUMNS STUDENT_ROW_FROM
                             "WHERE student.classType = ? AND student.study = ? AND student.class = ? "
                             "ORDER BY student.date DESC, student.stud_id DESC LIMIT ? OFFSET ?";

// Has the same join and conditions as kSortSql, so the total fits the pages. A change to one
// condition must be made in both.
const char *const kSortCountSql =
    "SELECT COUNT(*) " STUDENT_ROW_FROM "WHERE student.classType = ? AND student.study = ? AND student.class = ?";

// Left open on purpose: studentRows adds the markers and the closing bracket. There is no ORDER
// BY, since studentRows puts the rows in the order of the ids itself.
const char *const kByIdsSql = "SELECT " STUDENT_ROW_COLUMNS STUDENT_ROW_FROM "WHERE student.stud_id IN (";

const char *const kGraduatingSql = "SELECT " STUDENT_ROW_COLUMNS STUDENT_ROW_FROM
                                   "WHERE student.isGraduate = 1 AND student.fullname LIKE ? ESCAPE '\\' "
                                   "ORDER BY student.fullname ASC, student.stud_id ASC";

#define CODE_ROW_SELECT                                                                                                \
    "SELECT student.stud_id, student.fullname, student.phone1, student.phone2, student.address, "                      \
    "student.class AS class_id, student.gender, student.date, classes.class_title AS class " STUDENT_ROW_FROM

const char *const kByCodeSql = CODE_ROW_SELECT "WHERE student.code = ? "
                                               "ORDER BY student.date DESC, student.stud_id DESC";

// Students saved without a card hold "null", the empty text or (bulk import) NULL.
const char *const kWithoutCardSql =
    CODE_ROW_SELECT "WHERE student.code IS NULL OR student.code = ? OR student.code = ? "
                    "ORDER BY student.date DESC, student.stud_id DESC";

// A real card code, or the same trimmed name in the same level and section.
const char *const kTwinsSql =
    "SELECT student.stud_id, student.fullname, classes.class_title, student.classType, student.code "
    "FROM student JOIN classes ON classes.class_id = student.class "
    "WHERE student.stud_id <> ? AND ((? AND student.code = ?) OR "
    "(trim(student.fullname) = ? AND student.class = ? AND student.classType = ?)) "
    "ORDER BY student.stud_id LIMIT 5";

#undef CODE_ROW_SELECT
#undef STUDENT_ROW_FROM
#undef STUDENT_ROW_COLUMNS

void log(const QString &line)
{
    qDebug().noquote() << line;
}

// One index for the program's connection; it notices by itself when that connection is replaced.
StudentSearchIndex &searchIndex()
{
    // Built on the first call and kept until the program ends, so every search and
    // refreshStudentSearch work on the same index.
    static StudentSearchIndex index;
    return index;
}

// Refreshes the index before each lookup, since find answers from what the index holds and not
// from the table.
QList<qint64> foundIds(SQLite::Database &db, const QString &text, StudentSearchIndex::Only only)
{
    StudentSearchIndex &index = searchIndex();
    index.refresh(db);
    return index.find(text, only);
}

// Student rows of the ids from `offset` (`limit` of them, a negative limit: all), in the ids' order.
Rows studentRows(SQLite::Database &db, const QList<qint64> &ids, int limit = -1, int offset = 0)
{
    // Both ends are held inside the list. With 620 ids, offset 600 and limit 50 give 600 to 620,
    // so 20 rows; offset 700 gives 620 to 620, so none.
    const qsizetype from = std::clamp<qsizetype>(offset, 0, ids.size());
    const qsizetype to = limit < 0 ? ids.size() : std::min<qsizetype>(ids.size(), from + limit);
    // Each id takes one bound parameter and SQLite limits how many a statement may have, so long
    // lists are read in parts: 1200 ids become queries of 500, 500 and 200.
    constexpr qsizetype kChunk = 500;
    Rows rows;
    rows.reserve(to - from);
    for (qsizetype start = from; start < to; start += kChunk) {
        const qsizetype count = std::min(kChunk, to - start);
        std::string sql = kByIdsSql;
        for (qsizetype i = 0; i < count; ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ")";
        SQLite::Statement query(db, sql);
        for (qsizetype i = 0; i < count; ++i)
            query.bind(int(i + 1), static_cast<int64_t>(ids.at(start + i)));
        // SQLite may return the rows of an IN list in any order. They are gathered by id here and
        // then picked in the order of the ids, which carries the order of the search result.
        QHash<qint64, Row> byId;
        for (Row &row : DatabaseManager::_toList(query))
            byId.insert(row.value(QStringLiteral("stud_id")).toLongLong(), std::move(row));
        // A student deleted since the search is left out.
        for (qsizetype i = 0; i < count; ++i) {
            const auto found = byId.constFind(ids.at(start + i));
            if (found != byId.constEnd())
                rows.append(*found);
        }
    }
    return rows;
}

// A name fragment for LIKE: the user's "%" and "_" are letters, not wildcards.
QString containsPattern(const QString &text)
{
    // The backslash has to be escaped first, or the ones added for "%" and "_" would be doubled
    // and stop escaping. "50%_a" becomes "%50\%\_a%". An empty text becomes "%%", which matches
    // every name that is not NULL.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Ids arrive as text from the screens; an integer binds to the index, anything else stays text
// (and matches nothing in an integer column).
QVariant idValue(const QVariant &value)
{
    // " 12 " becomes the integer 12, while "12a" is passed on as the text it was.
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(value.toString());
}

// "[A, C]" (or a list) to its sections: brackets gone, items trimmed, empty items dropped,
// each section once.
QStringList sectionList(const QVariant &value)
{
    // "[A, C,, A]" gives A and C, in the order of first appearance. The items of a real list are
    // only trimmed: they are not split at commas, and brackets inside them stay.
    QStringList items;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        items = value.toStringList();
    } else {
        QString text = value.toString();
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        items = text.split(QLatin1Char(','));
    }
    QStringList sections;
    for (const QString &item : std::as_const(items)) {
        const QString section = item.trimmed();
        if (!section.isEmpty() && !sections.contains(section))
            sections << section;
    }
    return sections;
}

// Throws for the first missing key, in the order given. Only presence is checked: an empty text
// passes, since its QVariant is still valid.
void requireNamed(const QVariantMap &named, std::initializer_list<const char *> keys, const QString &mode)
{
    for (const char *key : keys) {
        if (!named.value(QLatin1String(key)).isValid())
            throw std::invalid_argument(
                QStringLiteral("Missing required parameters for %1: %2").arg(mode, QLatin1String(key)).toStdString());
    }
}

// A null QString is stored as the empty text and not as NULL, because it passes through
// std::string. The bind copies the text, so the temporary string may end with this line.
void bindText(SQLite::Statement &query, int index, const QString &text)
{
    query.bind(index, text.toStdString());
}

// The seventeen values in the order of both the insert and the update.
void bindStudent(SQLite::Statement &query, const QString &fullname, int classId, const QString &classType,
                 const QString &study, const QString &phone1, const QString &phone2, const QString &address,
                 const QString &gender, const QString &code, int isFree, int isDeferred, const QString &deferDate,
                 int isLeft, const QString &leftDate, int isGraduate, const QString &graduateDate, int isSingle)
{
    // The name is the one value changed on its way in; the rest are bound as given. Doing it here
    // gives inserts and updates the same form of name.
    bindText(query, 1, saneName(fullname));
    query.bind(2, classId);
    bindText(query, 3, classType);
    bindText(query, 4, study);
    bindText(query, 5, phone1);
    bindText(query, 6, phone2);
    bindText(query, 7, address);
    bindText(query, 8, gender);
    bindText(query, 9, code);
    query.bind(10, isFree);
    query.bind(11, isDeferred);
    bindText(query, 12, deferDate);
    query.bind(13, isLeft);
    bindText(query, 14, leftDate);
    query.bind(15, isGraduate);
    bindText(query, 16, graduateDate);
    query.bind(17, isSingle);
}

// A student as the records about students keep them.
const char *const kStudentValues =
    "SELECT student.stud_id, student.fullname, student.class, classes.class_title, student.classType, "
    "student.study, student.phone1, student.phone2, student.code, student.isFree, student.isGraduate, "
    "student.graduateDate FROM student LEFT JOIN classes ON classes.class_id = student.class "
    "WHERE student.stud_id = ?";

// The level's id is renamed to "class" so that these records use the same keys as kStudentValues.
const char *const kLevelValues = "SELECT class_id AS class, class_title FROM classes WHERE class_id = ?";

// Gives a field as text whether it was stored as a number or a text, so 1 and "1" compare equal.
// An absent or null field gives the empty text.
QString fieldText(const QJsonObject &values, const char *key)
{
    return values.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

// Inserts without checking whether the student is already there; findStudentTwins is the separate
// lookup for that. False means the insert failed, with the reason in the debug log.
bool DatabaseManager::addStudent(const QString &fullname, int classId, const QString &classType, const QString &study,
                                 const QString &phone1, const QString &phone2, const QString &address,
                                 const QString &gender, const QString &code, int isFree, int isDeferred,
                                 const QString &deferDate, int isLeft, const QString &leftDate, int isGraduate,
                                 const QString &graduateDate, int isSingle)
{
    try {
        SQLite::Database &db = database();
        SQLite::Statement query(db,
                                "INSERT INTO student (fullname, class, classType, study, phone1, phone2, address, "
                                "gender, code, isFree, isDeferred, deferDate, isLeft, leftDate, isGraduate, "
                                "graduateDate, isSingle) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bindStudent(query, fullname, classId, classType, study, phone1, phone2, address, gender, code, isFree,
                    isDeferred, deferDate, isLeft, leftDate, isGraduate, graduateDate, isSingle);
        query.exec();
        return true;
    } catch (const std::exception &error) {
        log(QStringLiteral("خطأ في الإضافة: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

// Compares the student before and after the change and appends up to three entries: moved to
// another level, graduated, free or not. Changes to other fields, such as the phone or the
// section, are saved without an entry. False stands both for an id that no student has and for an
// error.
bool DatabaseManager::updateStudent(qint64 studId, const QString &fullname, int classId, const QString &classType,
                                    const QString &study, const QString &phone1, const QString &phone2,
                                    const QString &address, const QString &gender, const QString &code, int isFree,
                                    int isDeferred, const QString &deferDate, int isLeft, const QString &leftDate,
                                    int isGraduate, const QString &graduateDate, int isSingle)
{
    try {
        SQLite::Database &db = database();
        audit::RecordedWrite write(db);
        // Has to be read before the update runs. The same query serves both sides, so the fields
        // can be compared one to one.
        const QJsonObject before = audit::rowValues(db, kStudentValues, studId);
        // Same order as the insert, so one binder serves both; the id goes last.
        SQLite::Statement query(db, "UPDATE student SET fullname = ?, class = ?, classType = ?, study = ?, "
                                    "phone1 = ?, phone2 = ?, address = ?, gender = ?, code = ?, isFree = ?, "
                                    "isDeferred = ?, deferDate = ?, isLeft = ?, leftDate = ?, isGraduate = ?, "
                                    "graduateDate = ?, isSingle = ? WHERE stud_id = ?");
        bindStudent(query, fullname, classId, classType, study, phone1, phone2, address, gender, code, isFree,
                    isDeferred, deferDate, isLeft, leftDate, isGraduate, graduateDate, isSingle);
        query.bind(18, static_cast<int64_t>(studId));
        // SQLite counts a matched row as changed even when the new values equal the old ones, so 0
        // means that no student has this id.
        if (query.exec() == 0)
            return false;
        const QJsonObject after = audit::rowValues(db, kStudentValues, studId);
        // Levels are compared by id, so renaming a level is not a move. All three texts go in with
        // one arg call, so a "%2" inside a name is not taken for a marker.
        if (fieldText(before, "class") != fieldText(after, "class"))
            audit::append(db, {audit::Kind::StudentMoved, QStringLiteral("student"), studId,
                               QStringLiteral("نقل الطالب %1 من %2 إلى %3")
                                   .arg(fullname, fieldText(before, "class_title"), fieldText(after, "class_title")),
                               before, after});
        // Only the step into graduation is recorded: 0 to 1 writes an entry, 1 to 1 and 1 to 0 do
        // not.
        if (fieldText(after, "isGraduate") == QLatin1String("1") &&
            fieldText(before, "isGraduate") != QLatin1String("1"))
            audit::append(db, {audit::Kind::StudentGraduated, QStringLiteral("student"), studId,
                               QStringLiteral("تخرج الطالب %1").arg(fullname), before, after});
        // Free or not decides what the student owes in every cycle.
        const bool wasFree = fieldText(before, "isFree") == QLatin1String("1");
        // Any value but 1 counts as not free, so a change from 0 to 2 writes no entry.
        const bool isFreeNow = fieldText(after, "isFree") == QLatin1String("1");
        if (wasFree != isFreeNow)
            audit::append(db, {audit::Kind::StudentFreeChanged, QStringLiteral("student"), studId,
                               (isFreeNow ? QStringLiteral("أصبح الطالب %1 مجانياً")
                                          : QStringLiteral("لم يعد الطالب %1 مجانياً"))
                                   .arg(fullname),
                               before, after});
        // If one of the appends throws, this line is skipped and the method returns false.
        write.commit();
        return true;
    } catch (const std::exception &error) {
        log(QStringLiteral("خطأ في التحديث: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

// The title is built from the values read before the delete, as the name can no longer be looked
// up afterwards. Errors are not caught here, unlike in addStudent and updateStudent.
void DatabaseManager::deleteStudent(qint64 studId)
{
    audit::deleteRecorded(database(), studId,
                          {audit::Kind::StudentDeleted, QStringLiteral("student"), kStudentValues,
                           "DELETE FROM student WHERE stud_id = ?1", [](const QJsonObject &before) {
                               return QStringLiteral("حذف الطالب %1").arg(fieldText(before, "fullname"));
                           }});
}

// Gives the total for the pages of getStudents, so it must choose between index and LIKE by the
// same test. In "search" the value is a piece of a name, in "sort" it is a level's id. "get" has
// no count and throws like an unknown mode.
qint64 DatabaseManager::countStudents(const QString &value, const QString &mode, const QVariantMap &named)
{
    SQLite::Database &db = database();
    if (mode == QLatin1String("search")) {
        if (!NameQuery(value).isEmpty())
            return foundIds(db, value, StudentSearchIndex::Only::Everyone).size();
        auto query = cachedStatement(kSearchCountSql);
        bindText(*query, 1, containsPattern(value));
        // COUNT(*) yields exactly one row even when nothing matches, so the result of the step
        // needs no check.
        query->executeStep();
        return query->getColumn(0).getInt64();
    }
    if (mode == QLatin1String("sort")) {
        requireNamed(named, {"classType", "study"}, mode);
        auto query = cachedStatement(kSortCountSql);
        bindAll(*query, {named.value(QStringLiteral("classType")).toString(),
                         named.value(QStringLiteral("study")).toString(), idValue(value)});
        query->executeStep();
        return query->getColumn(0).getInt64();
    }
    throw std::invalid_argument(QStringLiteral("Invalid mode: %1").arg(mode).toStdString());
}

// Lists students in one of three ways: "search" by name, "sort" by level, study and section with
// the newest first, and "get" for those without attendance at one lecture on one day. "get"
// ignores limit and offset and returns only the id and the name. In "sort" and "get" the value is
// the level's id.
Rows DatabaseManager::getStudents(const QString &value, const QString &mode, const QVariantMap &named, int limit,
                                  int offset)
{
    SQLite::Database &db = database();

    if (mode == QLatin1String("search")) {
        if (!NameQuery(value).isEmpty())
            return studentRows(db, foundIds(db, value, StudentSearchIndex::Only::Everyone), limit, offset);
        auto query = cachedStatement(kSearchSql);
        bindText(*query, 1, containsPattern(value));
        // A negative limit means no limit to SQLite, which agrees with how studentRows treats it.
        query->bind(2, limit);
        query->bind(3, offset);
        return _toList(*query);
    }

    if (mode == QLatin1String("sort")) {
        requireNamed(named, {"classType", "study"}, mode);
        auto query = cachedStatement(kSortSql);
        // The level comes third, after section and study, because the values follow the order of
        // the markers in kSortSql.
        bindAll(*query, {named.value(QStringLiteral("classType")).toString(),
                         named.value(QStringLiteral("study")).toString(), idValue(value), limit, offset});
        return _toList(*query);
    }

    if (mode == QLatin1String("get")) {
        requireNamed(named, {"classType", "study", "date", "course"}, mode);
        const QStringList sections = sectionList(named.value(QStringLiteral("classType")));
        // The SQL below starts with one marker for a section, so with no section at all the values
        // would no longer line up with the markers.
        if (sections.isEmpty())
            return {};
        // Absent means no attendance row for this lecture on that day: a student present at
        // another lecture the same day is still listed.
        std::string sql = "SELECT DISTINCT student.stud_id, student.fullname AS stud_name FROM student "
                          "LEFT JOIN attendance ON attendance.user = student.stud_id AND attendance.date = ? "
                          "AND attendance.course = ? "
                          "WHERE student.classType IN (?";
        // Starts at 1 because the first marker is already in the text: three sections give "(?, ?,
        // ?".
        for (qsizetype i = 1; i < sections.size(); ++i)
            sql += ", ?";
        // The day and the lecture are tested in the join and not here. A student without a
        // matching attendance row then stays in the result with NULL in its columns, and the NULL
        // test picks exactly those. With both conditions moved into WHERE, these students would be
        // dropped.
        sql += ") AND student.study = ? AND student.class = ? AND attendance.date IS NULL "
               "ORDER BY student.fullname DESC, student.stud_id DESC";
        // One statement per number of sections (at most five in practice).
        auto query = cachedStatement(sql.c_str());
        // The join comes before WHERE, so its two values go first. For the sections A and C the
        // order is date, course, A, C, study, level: six values for six markers.
        QVariantList values{named.value(QStringLiteral("date")).toString(),
                            idValue(named.value(QStringLiteral("course")))};
        for (const QString &section : sections)
            values << section;
        values << named.value(QStringLiteral("study")).toString() << idValue(value);
        bindAll(*query, values);
        return _toList(*query);
    }

    throw std::invalid_argument(QStringLiteral("Invalid mode: %1").arg(mode).toStdString());
}

// A code that isNullText accepts does not search for that text but lists all students without a
// card. Any other code may still match several students, newest first.
Rows DatabaseManager::getStudentByCode(const QString &code)
{
    database();
    if (isNullText(code)) {
        auto query = cachedStatement(kWithoutCardSql);
        // These two markers cover the stored texts; rows with NULL need the IS NULL test in the
        // SQL, because "=" never matches NULL.
        query->bind(1, "");
        query->bind(2, "null");
        return _toList(*query);
    }
    auto query = cachedStatement(kByCodeSql);
    bindText(*query, 1, code);
    return _toList(*query);
}

// Returns at most five students who may be the same person, by card code or by name, level and
// section. exceptId keeps a student being edited from being reported as their own twin.
Rows DatabaseManager::findStudentTwins(const QString &fullname, int classId, const QString &classType,
                                       const QString &code, qint64 exceptId)
{
    database();
    auto query = cachedStatement(kTwinsSql);
    query->bind(1, static_cast<int64_t>(exceptId));
    // Switches off the comparison by code when there is no real one. Without it, a student saved
    // with the code "null" would match every other student stored that way.
    query->bind(2, isNullText(code.trimmed()) ? 0 : 1);
    bindText(*query, 3, code.trimmed());
    bindText(*query, 4, fullname.trimmed());
    query->bind(5, classId);
    bindText(*query, 6, classType);
    return _toList(*query);
}

// Lists all graduates who match, without pages. Through the index they come in the order that find
// returns, through LIKE in the order of names. An empty pattern lists every graduate.
Rows DatabaseManager::Student_Graduating(const QString &search)
{
    SQLite::Database &db = database();
    if (!NameQuery(search).isEmpty())
        return studentRows(db, foundIds(db, search, StudentSearchIndex::Only::Graduates));
    auto query = cachedStatement(kGraduatingSql);
    bindText(*query, 1, containsPattern(search));
    return _toList(*query);
}

// Has no LIKE fallback, so the answer is whatever the index finds for the text.
QList<qint64> DatabaseManager::findStudentIds(const QString &text)
{
    return foundIds(database(), text, StudentSearchIndex::Only::Everyone);
}

// Prepares the same index that the searches use, and gives it the path of the database file along
// with the connection.
void DatabaseManager::refreshStudentSearch()
{
    searchIndex().prepare(database(), databasePath().toStdString());
}

// Moves all students of one level to another in one statement, with one entry for the whole group.
// Errors go to the caller.
void DatabaseManager::changeStudentClass(int newClassId, int currentClassId)
{
    SQLite::Database &db = database();
    audit::RecordedWrite write(db);
    SQLite::Statement query(db, "UPDATE student SET class = ? WHERE class = ?");
    query.bind(1, newClassId);
    query.bind(2, currentClassId);
    // An empty level ends the call at the next check: no entry is written and nothing is
    // committed.
    const int moved = query.exec();
    if (moved == 0)
        return;
    // Reading both levels after the update is fine, since these are rows of the classes table,
    // which the update does not change. Both sides carry the same count, so 30 moved students
    // appear as 30 in each.
    QJsonObject before = audit::rowValues(db, kLevelValues, currentClassId);
    QJsonObject after = audit::rowValues(db, kLevelValues, newClassId);
    before.insert(QStringLiteral("students"), moved);
    after.insert(QStringLiteral("students"), moved);
    // The entry has no single student's id, as it concerns many. The count is filled in first and
    // both titles together after it, so a "%3" inside a title stays as it is.
    audit::append(db, {audit::Kind::StudentsMoved, QStringLiteral("student"), std::nullopt,
                       QStringLiteral("تحويل %1 طالب من %2 إلى %3")
                           .arg(moved)
                           .arg(fieldText(before, "class_title"), fieldText(after, "class_title")),
                       before, after});
    write.commit();
}

// Puts every student of one level into section A.
void DatabaseManager::mergeStudentClass(const QString &classId)
{
    SQLite::Database &db = database();
    audit::RecordedWrite write(db);
    // Students already in A are left alone, so the record counts the ones that changed section.
    SQLite::Statement query(db, "UPDATE student SET classType = ? WHERE class = ? AND classType IS NOT ?");
    // "A" is bound twice: here as the new section, below as the one to skip. IS NOT also matches
    // students whose section is NULL, which "<>" would miss. With 12 students in A, 8 in B and 3
    // without a section, 11 rows change.
    query.bind(1, "A");
    bindValue(query, 2, idValue(classId));
    query.bind(3, "A");
    const int merged = query.exec();
    if (merged == 0)
        return;
    QJsonObject after = audit::rowValues(db, kLevelValues, idValue(classId).toLongLong());
    after.insert(QStringLiteral("classType"), QStringLiteral("A"));
    after.insert(QStringLiteral("students"), merged);
    // The old side is empty, so the entry tells how many students were merged but not which
    // sections they came from.
    audit::append(db, {audit::Kind::StudentsMerged,
                       QStringLiteral("student"),
                       std::nullopt,
                       QStringLiteral("دمج كلاسات %1 في A: %2 طالب").arg(fieldText(after, "class_title")).arg(merged),
                       {},
                       after});
    write.commit();
}

// Returns the attendance rows of one student, highest a_id first. The inner join leaves out
// attendance whose student no longer exists, so a deleted student gives an empty list.
Rows DatabaseManager::getStudentAttendanceAll(const QString &studId)
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT attendance.a_id, student.stud_id, student.fullname, student.gender, "
                                "attendance.date, attendance.time FROM attendance "
                                "INNER JOIN student ON student.stud_id = attendance.user "
                                "WHERE student.stud_id = ? ORDER BY attendance.a_id DESC");
    // Ids that are not numbers are bound as text.
    bindValue(query, 1, idValue(studId));
    return _toList(query);
}

} // namespace calvetra
