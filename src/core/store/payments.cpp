/*
 * Records student payments and general expenses, lists them and deletes them, leaving an audit
 * entry for the changes it makes. Input is checked first, then the row and its audit entry are
 * written in one transaction, with the entry's text built from values read back from the database.
 * The two halves fail differently: payment methods catch the exception, log it and return an empty
 * result, while expense methods let it reach the caller.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "store/payments.h"
#include "text/Formats.h"

#include <QDebug>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <stdexcept>

namespace calvetra {

namespace {

// noquote() prints the line as it is; without it qDebug would add quotation marks and escape
// characters in the text.
void log(const QString &line)
{
    qDebug().noquote() << line;
}

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The joins every payment row needs: a payment always finds its student, cycle and teacher,
// since the foreign keys refuse to delete any of them while payments refer to them.
const char *const kPaymentJoins = " FROM pay"
                                  " INNER JOIN student ON pay.student = student.stud_id"
                                  " INNER JOIN cycles ON pay.cycles = cycles.cycle_id"
                                  " INNER JOIN teachers ON cycles.teacher = teachers.teach_id";

// The same joins with the payments as the outer loop, so the list is walked in its own order through
// the date index and a page never waits for every payment to be sorted.
const char *const kListJoins = " FROM pay"
                               " CROSS JOIN student ON pay.student = student.stud_id"
                               " CROSS JOIN cycles ON pay.cycles = cycles.cycle_id"
                               " CROSS JOIN teachers ON cycles.teacher = teachers.teach_id";

// The only columns an expense map may name. SQL text is built from these, never from the caller's keys.
const char *const kExpenseColumns[] = {"category", "amount", "description"};

// Judges the type the value holds, not whether it could be converted. The string "12" and a bool
// are refused though QVariant would turn both into numbers, and so are NaN and infinity.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

// The known column for each key of the map, in the map's order. Refuses anything else.
QList<const char *> expenseColumns(const QVariantMap &values)
{
    // An empty map would build "INSERT INTO expenses ()" or an UPDATE with nothing to set, neither
    // of which is valid SQL.
    if (values.isEmpty())
        throw std::invalid_argument("No expense values given");
    QList<const char *> columns;
    // QVariantMap iterates in key order, and values() returns its values in that same order.
    // Callers rely on this to pair the columns returned here with the values they bind.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Points into kExpenseColumns, not into the map's key, so the returned pointers stay valid
        // for as long as the program runs.
        const char *column = nullptr;
        for (const char *known : kExpenseColumns) {
            if (it.key() == QLatin1String(known))
                column = known;
        }
        if (!column)
            throw std::invalid_argument(QStringLiteral("Unknown expense column: %1").arg(it.key()).toStdString());
        if (it.key() == QLatin1String("amount") && !isNumber(it.value()))
            throw std::invalid_argument("Expense amount is not a number");
        // What saneAmount returns is not used: the amount that gets stored is the one in the map,
        // unchanged.
        if (it.key() == QLatin1String("amount"))
            saneAmount(it.value().toDouble());
        columns << column;
    }
    return columns;
}

// What a payment's record keeps: the amount and whose payment for which cycle, by name as well, since
// the names are what an owner reads and the rows may be gone later.
const char *const kPaymentValues = "SELECT pay.pay_id, pay.student, student.fullname AS student_name, "
                                   "pay.cycles AS cycle, cycles.title AS cycle_title, pay.money, pay.currency, "
                                   "pay.payment_method, pay.year, pay.date FROM pay "
                                   "LEFT JOIN student ON student.stud_id = pay.student "
                                   "LEFT JOIN cycles ON cycles.cycle_id = pay.cycles WHERE pay.pay_id = ?";

// The format's places are %1 amount, %2 currency, %3 student and %4 cycle. Passing all four to one
// arg() call fills them in a single pass, so a name that itself contains "%1" is left alone. A
// name missing from the values becomes empty text.
QString paymentText(const QString &format, const QJsonObject &values)
{
    return format.arg(TextMoney(values.value(QStringLiteral("money")).toVariant()),
                      values.value(QStringLiteral("currency")).toString(),
                      values.value(QStringLiteral("student_name")).toString(),
                      values.value(QStringLiteral("cycle_title")).toString());
}

const char *const kExpenseValues = "SELECT expense_id, category, amount, description, date FROM expenses "
                                   "WHERE expense_id = ?";

// Here %1 is the category and %2 the amount; the three expense formats below depend on that order.
QString expenseText(const QString &format, const QJsonObject &values)
{
    return format.arg(values.value(QStringLiteral("category")).toString(),
                      TextMoney(values.value(QStringLiteral("amount")).toVariant()));
}

} // namespace

// Returns the new payment's id, or nothing for any refusal or database error; the reason goes to
// the log alone.
std::optional<qint64> DatabaseManager::insertPay(qint64 studentId, qint64 cycleId, double money,
                                                 const QString &currency, const QString &paymentMethod,
                                                 const QString &year)
{
    try {
        // The checks come before the transaction, so a refused payment has nothing to roll back.
        // The finite test is needed besides the zero test, because NaN <= 0 is false and NaN would
        // pass the second one.
        SQLite::Database &db = database();
        // A payment that could not be told apart from a real one later is not recorded at all.
        if (!std::isfinite(money))
            throw std::invalid_argument("the amount is not a number");
        // A payment of nothing would mark the student as paying on some screens and not others.
        if (money <= 0)
            throw std::invalid_argument("the amount is not above zero");
        saneAmount(money);
        if (year.trimmed().isEmpty())
            throw std::invalid_argument("no academic year set");
        audit::RecordedWrite write(db);
        // With OR REPLACE, a row that conflicts on a unique key is removed and the new one takes
        // its place. SQLite leaves the removed row out of the change count, so exec() returns 1 in
        // that case as well.
        SQLite::Statement query(db, "INSERT OR REPLACE INTO pay (student, cycles, money, currency, payment_method, "
                                    "year) VALUES (?, ?, ?, ?, ?, ?)");
        bindAll(query, {studentId, cycleId, money, currency, paymentMethod, year});
        if (query.exec() != 1)
            throw std::runtime_error("the payment was not written");
        // Must be read straight after the insert: the value belongs to the connection, and another
        // insert on it, such as one into an audit table, would replace it.
        const qint64 payId = db.getLastInsertRowid();
        audit::recordAdded(db, payId, audit::Kind::PaymentAdded, QStringLiteral("pay"), kPaymentValues,
                           [](const QJsonObject &after) {
                               return paymentText(QStringLiteral("دفعة %1 %2 من الطالب %3 عن %4"), after);
                           });
        write.commit();
        return payId;
    } catch (const std::exception &error) {
        log(QStringLiteral("❌ Error inserting payment record: ") + errorText(error));
        return std::nullopt;
    }
}

// Returns the statement bound but not yet run, so db has to outlive it. An empty studentId lists
// everyone's payments. "WHERE 1 = 1" lets the student filter be added as a plain AND.
SQLite::Statement paymentsQuery(SQLite::Database &db, const QString &studentId, int limit, int offset)
{
    QString sql = QStringLiteral("SELECT pay.pay_id AS pay_id, student.fullname AS student, "
                                 "teachers.fullname AS teacher, cycles.title AS title, cycles.cost AS cost, "
                                 "cycles.currency AS cycles_currency, cycles.day AS day, "
                                 "cycles.time_start AS time_start, cycles.time_end AS time_end, "
                                 "pay.money AS money, pay.currency AS currency, "
                                 "pay.payment_method AS payment_method, pay.date AS date") +
                  QLatin1String(kListJoins) + QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (!studentId.isEmpty()) {
        sql += QStringLiteral(" AND pay.student = ?");
        values << studentId;
    }
    // Payments of the same second keep the order they were recorded in, newest first.
    sql += QStringLiteral(" ORDER BY pay.date DESC, pay.pay_id DESC LIMIT ? OFFSET ?");
    // Limit and offset go last, after the optional student. Student "7" with limit 50 and offset
    // 100 binds "7", 50, 100; without a student just 50 and 100 are bound. SQLite takes a negative
    // limit as no limit.
    values << limit << offset;
    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, values);
    return query;
}

// A failure gives an empty list, which looks the same as having no payments; the log line is what
// tells them apart.
Rows DatabaseManager::getAllPayments(const QString &studentId, int limit, int offset)
{
    try {
        SQLite::Statement query = paymentsQuery(database(), studentId, limit, offset);
        return _toList(query);
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching payments: ") + errorText(error));
        return {};
    }
}

// Nothing is returned both for an unknown id and for a database error, but just the error is
// logged.
std::optional<Row> DatabaseManager::getPaymentDetails(qint64 payId)
{
    try {
        SQLite::Database &db = database();
        const QString sql = QStringLiteral("SELECT pay.pay_id AS pay_id, student.fullname AS student, "
                                           "teachers.fullname AS teacher, cycles.cost AS cost, "
                                           "cycles.currency AS cycles_currency, pay.money AS money, "
                                           "pay.currency AS currency, pay.payment_method AS payment_method, "
                                           "pay.date AS date") +
                            QLatin1String(kPaymentJoins) + QStringLiteral(" WHERE pay.pay_id = ?");
        SQLite::Statement query(db, sql.toStdString());
        bindValue(query, 1, payId);
        const Rows rows = _toList(query);
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    } catch (const std::exception &error) {
        log(QStringLiteral("Error fetching payment details: ") + errorText(error));
        return std::nullopt;
    }
}

bool DatabaseManager::deletePayById(qint64 payId)
{
    try {
        // The rows' names are needed for the audit text, so kPaymentValues is handed over along
        // with the DELETE. A result of zero means no payment had this id and becomes false, as an
        // error does.
        return audit::deleteRecorded(database(), payId,
                                     {audit::Kind::PaymentDeleted, QStringLiteral("pay"), kPaymentValues,
                                      "DELETE FROM pay WHERE pay_id = ?1", [](const QJsonObject &before) {
                                          return paymentText(QStringLiteral("حذف دفعة %1 %2 للطالب %3 عن %4"), before);
                                      }}) > 0;
    } catch (const std::exception &error) {
        log(QStringLiteral("Error deleting pay record: ") + errorText(error));
        return false;
    }
}

Rows DatabaseManager::getAllExpenses()
{
    SQLite::Database &db = database();
    // Expenses of the same second keep the order they were recorded in, newest first.
    SQLite::Statement query(db, "SELECT * FROM expenses ORDER BY date DESC, expense_id DESC");
    return _toList(query);
}

qint64 DatabaseManager::insertExpense(const QVariantMap &values)
{
    // Runs before any SQL is built, so an unknown key or a bad amount throws with the database
    // untouched.
    const QList<const char *> columns = expenseColumns(values);
    SQLite::Database &db = database();
    QStringList names;
    QStringList marks;
    for (const char *column : columns) {
        names << QLatin1String(column);
        marks << QStringLiteral("?");
    }
    // The column names are joined into the SQL and the values are bound. A map with amount and
    // category gives "INSERT INTO expenses (amount, category) VALUES (?, ?)"; columns left out
    // take the table's defaults.
    const QString sql = QStringLiteral("INSERT INTO expenses (") + names.join(QStringLiteral(", ")) +
                        QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    audit::RecordedWrite write(db);
    SQLite::Statement query(db, sql.toStdString());
    bindAll(query, values.values());
    query.exec();
    const qint64 expenseId = db.getLastInsertRowid();
    audit::recordAdded(db, expenseId, audit::Kind::ExpenseAdded, QStringLiteral("expenses"), kExpenseValues,
                       [](const QJsonObject &after) { return expenseText(QStringLiteral("مصروف %1 بمبلغ %2"), after); });
    write.commit();
    return expenseId;
}

int DatabaseManager::updateExpense(qint64 expenseId, const QVariantMap &values)
{
    const QList<const char *> columns = expenseColumns(values);
    SQLite::Database &db = database();
    QStringList sets;
    // Columns not named in the map keep their stored values, so a map holding just amount gives
    // "SET amount = ?".
    for (const char *column : columns)
        sets << QLatin1String(column) + QStringLiteral(" = ?");
    const QString sql = QStringLiteral("UPDATE expenses SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE expense_id = ?");
    audit::RecordedWrite write(db);
    // Has to be read before the UPDATE, inside the same transaction, so the audit entry shows the
    // values this change replaced.
    const QJsonObject before = audit::rowValues(db, kExpenseValues, expenseId);
    SQLite::Statement query(db, sql.toStdString());
    // The id is appended after the map's values because its placeholder, in the WHERE, is the last
    // one.
    bindAll(query, values.values() << expenseId);
    const int changed = query.exec();
    // No expense has this id. Returning here skips both the audit entry and the commit, and the
    // transaction ends by rolling back.
    if (changed == 0)
        return 0;
    // Read again instead of taken from the map, which may hold just some of the columns, while the
    // entry's text needs both category and amount.
    const QJsonObject after = audit::rowValues(db, kExpenseValues, expenseId);
    audit::append(db, {audit::Kind::ExpenseChanged, QStringLiteral("expenses"), expenseId,
                       expenseText(QStringLiteral("تعديل مصروف %1، المبلغ الآن %2"), after), before, after});
    write.commit();
    return changed;
}

// Returns the number of rows deleted, zero for an unknown id. Unlike deletePayById it does not
// catch, so zero does not hide a database error.
int DatabaseManager::deleteExpense(qint64 expenseId)
{
    return audit::deleteRecorded(database(), expenseId,
                                 {audit::Kind::ExpenseDeleted, QStringLiteral("expenses"), kExpenseValues,
                                  "DELETE FROM expenses WHERE expense_id = ?1", [](const QJsonObject &before) {
                                      return expenseText(QStringLiteral("حذف مصروف %1 بمبلغ %2"), before);
                                  }});
}

} // namespace calvetra
