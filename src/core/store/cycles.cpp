/*
 * Stores cycles and the subscriptions of students to them, and builds the money reports over both.
 * Changing a cycle's terms and adding or deleting a subscription go through the audit layer: the
 * row's values are read by a fixed SELECT, the write runs, and a record is added before the
 * commit. The reports are assembled from SQL fragments shared through MoneyRules.h, so the cycle
 * report and the payment list of one cycle take subscribers and debts from the same rules. Ids
 * that arrive as text pass through idValue before they are bound.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "store/CycleReport.h"
#include "store/MoneyRules.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace calvetra {

namespace {

void log(const QString &line)
{
    // noquote prints the line as it is; by default QDebug would put a QString in quotes and escape
    // parts of it.
    qDebug().noquote() << line;
}

void bindText(SQLite::Statement &query, int index, const QString &text)
{
    // A null QString becomes an empty std::string, so the column gets empty text and not NULL.
    // SQLiteCpp copies the bound string, so the temporary may end with this line.
    query.bind(index, text.toStdString());
}

// An id typed as text: bound as an integer when it reads as one, so the indexes serve it;
// anything else stays text and matches no row.
QVariant idValue(const QString &id)
{
    // " 42 " is trimmed and bound as the integer 42. "12a" and an empty string do not parse, so
    // they are bound as text, untrimmed.
    bool ok = false;
    const qint64 number = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(number) : QVariant(id);
}

// The twelve values of a cycle in the order of its column list, from index `first`.
void bindCycle(SQLite::Statement &query, int first, const QString &title, const QString &duration, double cost,
               const QString &currency, double percentage, qint64 teacher, qint64 subject, const QString &startDate,
               const QString &endDate, const QString &day, const QString &timeStart, const QString &timeEnd)
{
    // Fills the twelve placeholders first to first + 11; both callers pass 1, since SQLite counts
    // parameters from 1. The order must match the column lists in addCycle and updateCycle: two
    // swapped texts, such as the start and end dates, would be stored without an error.
    bindText(query, first, title);
    bindText(query, first + 1, duration);
    // The cost goes through saneAmount on insert and on update alike; the percentage is bound as
    // given.
    query.bind(first + 2, saneAmount(cost));
    bindText(query, first + 3, currency);
    query.bind(first + 4, percentage);
    query.bind(first + 5, static_cast<int64_t>(teacher));
    query.bind(first + 6, static_cast<int64_t>(subject));
    bindText(query, first + 7, startDate);
    bindText(query, first + 8, endDate);
    bindText(query, first + 9, day);
    bindText(query, first + 10, timeStart);
    bindText(query, first + 11, timeEnd);
}

// The figures of a cycle that decide what is owed and earned; a change to any of them is recorded.
const char *const kCycleTerms =
    "SELECT cycles.title AS cycle_title, cost, currency, percentage, teacher, teachers.fullname AS teacher_name, "
    "startDate, endDate FROM cycles LEFT JOIN teachers ON teachers.teach_id = cycles.teacher WHERE cycle_id = ?";

// Read for both the added and the deleted record. The LEFT JOINs keep the subscription's row even
// when its student or cycle no longer exists; the names are then NULL. The aliases student_name
// and cycle_title are the keys subscriptionText looks up, so renaming one here would empty the
// text there.
const char *const kSubscriptionValues =
    "SELECT subscribe.subscribe_id, subscribe.student, student.fullname AS student_name, "
    "subscribe.cycles AS cycle, cycles.title AS cycle_title, subscribe.date FROM subscribe "
    "LEFT JOIN student ON student.stud_id = subscribe.student "
    "LEFT JOIN cycles ON cycles.cycle_id = subscribe.cycles WHERE subscribe.subscribe_id = ?";

QString subscriptionText(const QString &format, const QJsonObject &values)
{
    // Both names go into one arg call, which replaces %1 and %2 in a single pass. With two chained
    // calls, a student name containing "%2" would itself be filled with the cycle title. A missing
    // or NULL name gives an empty string.
    return format.arg(values.value(QStringLiteral("student_name")).toString(),
                      values.value(QStringLiteral("cycle_title")).toString());
}

} // namespace

qint64 DatabaseManager::addCycle(const QString &title, const QString &duration, double cost, const QString &currency,
                                 double percentage, qint64 teacher, qint64 subject, const QString &startDate,
                                 const QString &endDate, const QString &day, const QString &timeStart,
                                 const QString &timeEnd)
{
    // Exceptions end here: a failure is logged and returned as 0, so the caller must test the id.
    // updateCycle and deleteCycle have no such handler and let theirs through.
    try {
        SQLite::Database &db = database();
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO cycles (title, duration, cost, currency, percentage, "
                                     "teacher, subject, startDate, endDate, day, time_start, time_end) VALUES "
                                     "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        bindCycle(insert, 1, title, duration, cost, currency, percentage, teacher, subject, startDate, endDate, day,
                  timeStart, timeEnd);
        insert.exec();
        // The last rowid belongs to the connection, so it is read before anything else can insert
        // through it.
        const qint64 id = db.getLastInsertRowid();
        log(QStringLiteral("تم إضافة الدورة بنجاح"));
        return id;
    } catch (const std::exception &error) {
        log(QStringLiteral("حدث خطأ أثناء الإضافة: ") + QString::fromUtf8(error.what()));
        return 0;
    }
}

int DatabaseManager::updateCycle(qint64 cycleId, const QString &title, const QString &duration, double cost,
                                 const QString &currency, double percentage, qint64 teacher, qint64 subject,
                                 const QString &startDate, const QString &endDate, const QString &day,
                                 const QString &timeStart, const QString &timeEnd)
{
    SQLite::Database &db = database();
    audit::RecordedWrite write(db);
    // The old terms must be read before the UPDATE, which overwrites them; they serve both the
    // comparison and the record.
    const QJsonObject before = audit::rowValues(db, kCycleTerms, cycleId);
    SQLite::Statement update(db, "UPDATE cycles SET title = ?, duration = ?, cost = ?, currency = ?, "
                                 "percentage = ?, teacher = ?, subject = ?, startDate = ?, endDate = ?, day = ?, "
                                 "time_start = ?, time_end = ? WHERE cycle_id = ?");
    bindCycle(update, 1, title, duration, cost, currency, percentage, teacher, subject, startDate, endDate, day,
              timeStart, timeEnd);
    // The id follows the twelve values of bindCycle, which take 1 to 12, so it is parameter 13.
    update.bind(13, static_cast<int64_t>(cycleId));
    const int changed = update.exec();
    // SQLite counts the rows an UPDATE matches, even when the new values equal the old. Zero
    // therefore means that no cycle has this id, not that nothing differed.
    if (changed == 0)
        return 0;
    // Read back from the table instead of taken from the arguments, so the comparison is between
    // stored values, with the cost as saneAmount left it.
    const QJsonObject after = audit::rowValues(db, kCycleTerms, cycleId);
    QJsonObject was = before;
    QJsonObject now = after;
    // The names only name the cycle in the record; the currency and the teacher move money figures.
    for (const QString &key : {QStringLiteral("cycle_title"), QStringLiteral("teacher_name")}) {
        was.remove(key);
        now.remove(key);
    }
    // A new title alone leaves was and now equal and adds no record; a percentage going from 30 to
    // 40 does. A change of teacher is still seen through the teacher id, although the name was
    // removed. The record itself gets the full before and after, names included.
    if (was != now)
        audit::append(db, {audit::Kind::CycleChanged, QStringLiteral("cycles"), cycleId,
                           QStringLiteral("تعديل شروط %1").arg(title), before, after});
    write.commit();
    return changed;
}

int DatabaseManager::deleteCycle(qint64 cycleId)
{
    SQLite::Database &db = database();
    SQLite::Statement remove(db, "DELETE FROM cycles WHERE cycle_id = ?");
    remove.bind(1, static_cast<int64_t>(cycleId));
    remove.exec();
    // The count is taken straight after the DELETE, because a later write on the same connection
    // would replace it. An unknown id deletes nothing.
    return _changes(db);
}

Rows DatabaseManager::fetchCycleFinancialReport(const QString &studentId, const QString &teacherId)
{
    try {
        SQLite::Database &db = database();
        // An empty id means no restriction. With both ids given, the student narrows the sums and
        // the teacher is applied to the final rows. In a student's report the counts and sums
        // cover that student alone, not the whole cycle.
        const bool oneStudent = !studentId.isEmpty();
        const bool oneTeacher = !teacherId.isEmpty();
        if (!oneStudent && !oneTeacher)
            return allCyclesReport(db);

        // ?1 is the student, ?2 the teacher. Each restriction is applied where an index serves it,
        // so one student's or one teacher's report never reads the whole payment table.
        QString subscribed, payments;
        if (oneStudent) {
            subscribed = QStringLiteral(" WHERE s.student = ?1");
            payments = QStringLiteral(" WHERE student = ?1");
        } else if (oneTeacher) {
            payments = QStringLiteral(" WHERE cycles IN (SELECT cycle_id FROM cycles WHERE teacher = ?2)");
            subscribed = QStringLiteral(" WHERE s.cycles IN (SELECT cycle_id FROM cycles WHERE teacher = ?2)");
        }

        // Payments are summed per cycle and student before the join, so several payments do not
        // multiply a subscriber. Taken counts all money of the cycle, figures only that of
        // subscribers: 500 taken with 400 from subscribers gives 100 as unsubscribed_paid. With
        // percentage 30 those 500 split into 150 for the institute and 350 for the teacher;
        // dividing by 100.0 keeps the division real. Of 5 students with 1 exempt and 3 paying, 4
        // owe and 1 is non-paying.
        QString sql = QStringLiteral("WITH enrolled AS (") + QLatin1String(money::kSubscribers) + subscribed +
                      QStringLiteral("), paid AS (") + QLatin1String(money::kPaidPairs) + payments +
                      QStringLiteral(" GROUP BY cycles, student), "
                                     "taken AS (SELECT cycles, SUM(money) AS money FROM paid GROUP BY cycles), "
                                     "figures AS (SELECT e.cycles AS cycles, COUNT(*) AS students, "
                                     "SUM(e.free) AS exempt, SUM(1 - e.free) AS owing, "
                                     "SUM(CASE WHEN e.free = 0 AND p.money > 0 THEN 1 ELSE 0 END) AS paying, "
                                     "SUM(IFNULL(p.money, 0)) AS subscribed_paid, SUM(") +
                      QLatin1String(money::kOwed) +
                      QStringLiteral(
                          ") AS owed "
                          "FROM enrolled e JOIN cycles c ON c.cycle_id = e.cycles "
                          "LEFT JOIN paid p ON p.cycles = e.cycles AND p.student = e.student GROUP BY e.cycles) "
                          "SELECT c.cycle_id, c.title, c.duration, c.startDate, c.endDate, c.cost, c.day, "
                          "c.time_start, c.time_end, c.currency, "
                          "c.percentage AS institute_percentage, "
                          "100 - c.percentage AS teacher_percentage, "
                          "IFNULL(tk.money, 0) AS total_paid, "
                          "c.percentage / 100.0 * IFNULL(tk.money, 0) AS institute_revenue, "
                          "(100 - c.percentage) / 100.0 * IFNULL(tk.money, 0) AS teacher_revenue, "
                          "c.cost * IFNULL(f.owing, 0) AS total_revenue, "
                          "IFNULL(f.owed, 0) AS remaining_or_required_revenue, "
                          "t.fullname AS teacher_name, "
                          "sub.sub_title AS subject_title, "
                          "c.date AS cycle_date, "
                          "IFNULL(f.students, 0) AS enrolled_students, "
                          "IFNULL(f.paying, 0) AS paying_students, "
                          "IFNULL(f.owing, 0) - IFNULL(f.paying, 0) AS non_paying_students, "
                          "IFNULL(f.exempt, 0) AS exempt_students, "
                          "IFNULL(tk.money, 0) - IFNULL(f.subscribed_paid, 0) AS unsubscribed_paid, "
                          "sub.sub_id, t.teach_id "
                          "FROM cycles c ");
        // For one student only the cycles the student is subscribed to.
        sql += oneStudent ? QStringLiteral("JOIN figures f ON f.cycles = c.cycle_id ")
                          : QStringLiteral("LEFT JOIN figures f ON f.cycles = c.cycle_id ");
        // The LEFT JOINs keep a cycle without payments or subject in the list. Under a teacher's
        // report figures is left-joined too, so a cycle without subscribers shows zeros through
        // IFNULL.
        sql += QStringLiteral("LEFT JOIN taken tk ON tk.cycles = c.cycle_id "
                              "LEFT JOIN teachers t ON c.teacher = t.teach_id "
                              "LEFT JOIN subjects sub ON c.subject = sub.sub_id "
                              "WHERE 1=1");
        if (oneTeacher)
            sql += QStringLiteral(" AND t.teach_id = ?2");
        // Cycles of the same date are ordered by id, so their order does not vary between runs.
        sql += QStringLiteral(" ORDER BY c.date DESC, c.cycle_id DESC");

        SQLite::Statement query(db, sql.toStdString());
        // Each value is bound only when its placeholder was written. A report for a student alone
        // has no ?2, and binding index 2 would be out of range.
        if (oneStudent)
            bindValue(query, 1, idValue(studentId));
        if (oneTeacher)
            bindValue(query, 2, idValue(teacherId));
        return _toList(query);
    } catch (const std::exception &error) {
        // The caller gets an empty list both for an error and for a report without rows; only the
        // log tells them apart.
        log(QStringLiteral("Error fetching cycle financial report: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

Rows DatabaseManager::getCyclePayments(qint64 cycleId)
{
    // The list starts from the subscribers, so a payer who is not subscribed is absent. The
    // payments are grouped per student before the join, and the LEFT JOIN keeps students without
    // any: count and amount become 0, the last date stays NULL. Exemption is tested first, so an
    // exempt student who has paid still shows as exempt.
    SQLite::Database &db = database();
    // Students subscribed twice are listed once, with their payments counted once.
    const QString sql =
        QStringLiteral("SELECT st.stud_id, st.fullname AS student_name, "
                       "IFNULL(p.payments, 0) AS payments_count, "
                       "IFNULL(p.money, 0) AS amount_paid, ") +
        QLatin1String(money::kOwed) +
        QStringLiteral(" AS amount_remaining, "
                       "c.currency, "
                       "CASE WHEN e.free = 1 THEN 'معفي' WHEN p.money > 0 THEN 'دافع' ELSE 'غير دافع' END "
                       "AS payment_status, "
                       "p.last_date AS last_payment_date "
                       "FROM (") +
        QLatin1String(money::kSubscribers) +
        QStringLiteral(" WHERE s.cycles = ?1) e "
                       "JOIN student st ON st.stud_id = e.student "
                       "JOIN cycles c ON c.cycle_id = ?1 "
                       "LEFT JOIN (SELECT student, COUNT(*) AS payments, SUM(money) AS money, MAX(date) AS last_date "
                       "FROM pay WHERE cycles = ?1 GROUP BY student) p ON p.student = st.stud_id "
                       "ORDER BY st.stud_id");
    SQLite::Statement query(db, sql.toStdString());
    // One bind fills every ?1: the subscriber filter, the cycle's own row and the payment sum.
    query.bind(1, static_cast<int64_t>(cycleId));
    return _toList(query);
}

Rows DatabaseManager::getAllSubscribes(const QString &studentId, int limit, int offset)
{
    SQLite::Database &db = database();
    // Values are collected in the order their plain ? marks appear in the text: the student if
    // given, then limit and offset.
    QVariantList values;
    // The subscriptions are walked newest first through the date index and only the page's own
    // payments are summed: once per (student, cycle), so every subscription of a pair shows the
    // same sums.
    QString sql = QStringLiteral(
        "SELECT q.subscribe_id, q.student, q.teacher, q.subscribe_date, q.course_title, q.course_cost, "
        "q.currency, q.amount_paid, "
        "CASE WHEN q.isFree = 1 THEN 0 ELSE q.course_cost - q.amount_paid END AS amount_remaining, "
        "CASE WHEN q.isFree = 1 THEN 'معفي' "
        "WHEN q.amount_paid >= q.course_cost THEN 'مكتمل الدفع' "
        "WHEN q.amount_paid > 0 THEN 'دافع جزئياً' "
        "ELSE 'غير دافع' END AS payment_status, "
        "q.last_payment_date "
        "FROM (SELECT sub.subscribe_id, st.fullname AS student, t.fullname AS teacher, sub.date AS subscribe_date, "
        "c.title AS course_title, c.cost AS course_cost, c.currency, st.isFree, "
        "IFNULL((SELECT SUM(money) FROM pay WHERE pay.student = sub.student AND pay.cycles = sub.cycles), 0) "
        "AS amount_paid, "
        "(SELECT MAX(date) FROM pay WHERE pay.student = sub.student AND pay.cycles = sub.cycles) "
        "AS last_payment_date "
        "FROM subscribe sub "
        "CROSS JOIN student st ON st.stud_id = sub.student "
        "CROSS JOIN cycles c ON c.cycle_id = sub.cycles "
        "CROSS JOIN teachers t ON t.teach_id = c.teacher "
        "WHERE 1=1");
    if (!studentId.isEmpty()) {
        sql += QStringLiteral(" AND sub.student = ?");
        values << idValue(studentId);
    }
    // The inner order chooses the page, the outer one repeats it because SQL does not promise to
    // keep a subquery's order. The id breaks ties between equal dates, so pages do not overlap
    // while the data stays the same: limit 50 with offset 100 gives rows 101 to 150.
    sql += QStringLiteral(" ORDER BY sub.date DESC, sub.subscribe_id DESC LIMIT ? OFFSET ?) q "
                          "ORDER BY q.subscribe_date DESC, q.subscribe_id DESC");
    values << limit << offset;

    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, values);
    return _toList(query);
}

qint64 DatabaseManager::addSubscribe(const QString &studentId, const QString &cycleId)
{
    SQLite::Database &db = database();
    audit::RecordedWrite write(db);
    // One statement, so the check and the insert are one transaction: a second press or a second
    // window cannot slip a duplicate in between.
    SQLite::Statement insert(db, "INSERT INTO subscribe (student, cycles) SELECT ?1, ?2 "
                                 "WHERE NOT EXISTS (SELECT 1 FROM subscribe WHERE student = ?1 AND cycles = ?2)");
    bindValue(insert, 1, idValue(studentId));
    bindValue(insert, 2, idValue(cycleId));
    // No row inserted means the pair was already there; the caller gets 0 and no record is added.
    if (insert.exec() == 0)
        return 0;
    // Must be read before the record is added, since another insert on this connection would
    // change the last rowid.
    const qint64 subscribeId = db.getLastInsertRowid();
    audit::recordAdded(db, subscribeId, audit::Kind::SubscriptionAdded, QStringLiteral("subscribe"),
                       kSubscriptionValues, [](const QJsonObject &after) {
                           return subscriptionText(QStringLiteral("اشتراك الطالب %1 في %2"), after);
                       });
    // The commit comes after the record, so the subscription and its audit entry are completed
    // together.
    write.commit();
    return subscribeId;
}

bool DatabaseManager::isSubscribed(const QString &studentId, const QString &cycleId)
{
    SQLite::Database &db = database();
    SQLite::Statement query(db, "SELECT EXISTS (SELECT 1 FROM subscribe WHERE student = ? AND cycles = ?)");
    bindValue(query, 1, idValue(studentId));
    bindValue(query, 2, idValue(cycleId));
    // EXISTS yields one row holding 1 or 0, so the value has to be read; a returned row alone does
    // not mean subscribed.
    return query.executeStep() && query.getColumn(0).getInt() == 1;
}

int DatabaseManager::deleteSubscribe(qint64 subscribeId)
{
    // The text is built from the values before the deletion, because the names can no longer be
    // reached through the subscription once its row is gone.
    return audit::deleteRecorded(database(), subscribeId,
                                 {audit::Kind::SubscriptionDeleted, QStringLiteral("subscribe"), kSubscriptionValues,
                                  "DELETE FROM subscribe WHERE subscribe_id = ?1", [](const QJsonObject &before) {
                                      return subscriptionText(QStringLiteral("حذف اشتراك الطالب %1 من %2"), before);
                                  }});
}

} // namespace calvetra
