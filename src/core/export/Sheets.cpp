/*
 * Describes each exported list as an ordered set of columns: a title, the kind its cells are
 * written as, and the row key it reads or a function that makes the value from the whole row. No
 * data is read here; the workbook code applies the columns to the rows it is given. The order of
 * columns is their order in the sheet, and the keys must match the names the rows carry, letter
 * for letter.
 */
#include "export/Sheets.h"

#include "audit/AuditTrail.h"

#include <cmath>

namespace calvetra::xlsx::sheets {

namespace {

// For words and for digits that are not amounts, such as phones and card codes: text cells keep a
// leading zero, so "0123" does not become 123.
Column text(const QString &title, const char *key)
{
    return {title, Kind::Text, QLatin1String(key)};
}

Column of(const QString &title, Kind kind, const char *key)
{
    return {title, kind, QLatin1String(key)};
}

// "نعم" for a flag that is set, an empty cell otherwise.
Column flag(const QString &title, const char *key)
{
    // The lambda keeps a view of `key`, not a copy of its characters, so `key` must be a string
    // literal that lives as long as the program. Just the value 1 counts as set: 0, NULL and a key
    // the row lacks give the empty text, for which the workbook writes no cell.
    return {title, Kind::Text, QLatin1String(key), [key = QLatin1String(key)](const Row &row) -> QVariant {
                return row.value(key).toLongLong() == 1 ? QStringLiteral("نعم") : QString();
            }};
}

// A share of the study days in percent, rounded as the printed statistics round it.
double share(double part, int studyDays)
{
    // Scaling by 10000 before rounding leaves two decimals of a percent: 7 of 30 days is 2333.33,
    // rounded to 2333, giving 23.33. Without study days the share is 0, which avoids a division by
    // zero.
    return studyDays > 0 ? std::round(part / studyDays * 10000.0) / 100.0 : 0.0;
}

} // namespace

QList<Column> students()
{
    return {of(QStringLiteral("رقم الطالب"), Kind::Integer, "stud_id"),
            text(QStringLiteral("اسم الطالب"), "stud_name"),
            text(QStringLiteral("الصف"), "class"),
            text(QStringLiteral("الشعبة"), "classType"),
            text(QStringLiteral("الدوام"), "study"),
            text(QStringLiteral("الجنس"), "gender"),
            text(QStringLiteral("الهاتف 1"), "phone1"),
            text(QStringLiteral("الهاتف 2"), "phone2"),
            text(QStringLiteral("العنوان"), "address"),
            text(QStringLiteral("رقم البطاقة"), "code"),
            flag(QStringLiteral("معفي"), "isFree"),
            flag(QStringLiteral("مؤجل"), "isDeferred"),
            of(QStringLiteral("تاريخ التأجيل"), Kind::DateTime, "deferDate"),
            flag(QStringLiteral("ترك"), "isLeft"),
            of(QStringLiteral("تاريخ الترك"), Kind::DateTime, "leftDate"),
            flag(QStringLiteral("متخرج"), "isGraduate"),
            of(QStringLiteral("تاريخ التخرج"), Kind::DateTime, "graduateDate"),
            of(QStringLiteral("تاريخ التسجيل"), Kind::DateTime, "date")};
}

// The cost and the paid amount each have a currency column of their own, because the money format
// shows no currency.
QList<Column> payments()
{
    return {of(QStringLiteral("رقم الدفعة"), Kind::Integer, "pay_id"),
            text(QStringLiteral("الطالب"), "student"),
            text(QStringLiteral("الاستاذ"), "teacher"),
            text(QStringLiteral("عنوان الدورة"), "title"),
            of(QStringLiteral("التكلفة"), Kind::Money, "cost"),
            text(QStringLiteral("عملة التكلفة"), "cycles_currency"),
            of(QStringLiteral("المبلغ المدفوع"), Kind::Money, "money"),
            text(QStringLiteral("العملة"), "currency"),
            text(QStringLiteral("طريقة الدفع"), "payment_method"),
            of(QStringLiteral("التاريخ"), Kind::DateTime, "date")};
}

// Reads the same keys as payments() but leaves out the cost of the course. The last title speaks
// of the time, yet the cell holds the full date and time.
QList<Column> till()
{
    return {of(QStringLiteral("رقم الدفعة"), Kind::Integer, "pay_id"),
            text(QStringLiteral("الطالب"), "student"),
            text(QStringLiteral("الدورة"), "title"),
            text(QStringLiteral("الاستاذ"), "teacher"),
            of(QStringLiteral("المبلغ"), Kind::Money, "money"),
            text(QStringLiteral("العملة"), "currency"),
            text(QStringLiteral("طريقة الدفع"), "payment_method"),
            of(QStringLiteral("الوقت"), Kind::DateTime, "date")};
}

QList<Column> tillTotals()
{
    return {text(QStringLiteral("العملة"), "currency"), of(QStringLiteral("عدد الدفعات"), Kind::Integer, "payments"),
            of(QStringLiteral("المجموع"), Kind::Money, "total")};
}

QList<Column> cyclePayments()
{
    return {of(QStringLiteral("رقم الطالب"), Kind::Integer, "stud_id"),
            text(QStringLiteral("اسم الطالب"), "student_name"),
            of(QStringLiteral("عدد الدفعات"), Kind::Integer, "payments_count"),
            of(QStringLiteral("المبلغ المدفوع"), Kind::Money, "amount_paid"),
            of(QStringLiteral("المبلغ المتبقي"), Kind::Money, "amount_remaining"),
            text(QStringLiteral("العملة"), "currency"),
            text(QStringLiteral("الحالة"), "payment_status"),
            of(QStringLiteral("آخر دفعة"), Kind::DateTime, "last_payment_date")};
}

// Start and end use Kind::Date, which drops a time of day stored with them, while the creation
// moment keeps it. The two percentages are plain numbers without a percent sign, so 40 is shown as
// 40.
QList<Column> cyclesReport()
{
    return {of(QStringLiteral("رقم الدورة"), Kind::Integer, "cycle_id"),
            text(QStringLiteral("العنوان"), "title"),
            text(QStringLiteral("المادة"), "subject_title"),
            text(QStringLiteral("الأستاذ"), "teacher_name"),
            text(QStringLiteral("المدة"), "duration"),
            of(QStringLiteral("البداية"), Kind::Date, "startDate"),
            of(QStringLiteral("النهاية"), Kind::Date, "endDate"),
            text(QStringLiteral("اليوم"), "day"),
            of(QStringLiteral("من"), Kind::Time, "time_start"),
            of(QStringLiteral("الى"), Kind::Time, "time_end"),
            of(QStringLiteral("التكلفة"), Kind::Money, "cost"),
            text(QStringLiteral("العملة"), "currency"),
            of(QStringLiteral("نسبة المعهد"), Kind::Number, "institute_percentage"),
            of(QStringLiteral("نسبة الأستاذ"), Kind::Number, "teacher_percentage"),
            of(QStringLiteral("الطلاب المسجلين"), Kind::Integer, "enrolled_students"),
            of(QStringLiteral("مدفوع"), Kind::Integer, "paying_students"),
            of(QStringLiteral("غير مدفوع"), Kind::Integer, "non_paying_students"),
            of(QStringLiteral("معفي"), Kind::Integer, "exempt_students"),
            of(QStringLiteral("المبلغ المدفوع"), Kind::Money, "total_paid"),
            of(QStringLiteral("منه من غير المشتركين"), Kind::Money, "unsubscribed_paid"),
            of(QStringLiteral("إيراد المعهد"), Kind::Money, "institute_revenue"),
            of(QStringLiteral("إيراد المعلم"), Kind::Money, "teacher_revenue"),
            of(QStringLiteral("الإيراد الإجمالي"), Kind::Money, "total_revenue"),
            of(QStringLiteral("الإيراد المطلوب"), Kind::Money, "remaining_or_required_revenue"),
            of(QStringLiteral("تاريخ الإنشاء"), Kind::DateTime, "cycle_date")};
}

// The time column is last, so the first three keep their places in both forms; a list of values
// given by position must match the form chosen.
QList<Column> attendanceOverview(bool present)
{
    QList<Column> columns = {of(QStringLiteral("رقم الطالب"), Kind::Integer, "stud_id"),
                             text(QStringLiteral("اسم الطالب"), "fullname"), text(QStringLiteral("الجنس"), "gender")};
    if (present)
        columns << of(QStringLiteral("وقت الحضور"), Kind::Time, "time");
    return columns;
}

// `studyDays` is copied into the lambdas, so the columns stay valid after the call but hold for
// this one count of days; another period needs a new list.
QList<Column> attendanceStatistics(int studyDays)
{
    return {of(QStringLiteral("رقم الطالب"), Kind::Integer, "stud_id"),
            text(QStringLiteral("اسم الطالب"), "stud_name"),
            text(QStringLiteral("الدوام"), "study"),
            text(QStringLiteral("الصف"), "class_title"),
            text(QStringLiteral("الشعبة"), "classType"),
            of(QStringLiteral("أجمالي الحضور"), Kind::Integer, "total"),
            {QStringLiteral("نسبة الحضور"), Kind::Number, QString(),
             [studyDays](const Row &row) -> QVariant {
                 return share(row.value(QStringLiteral("total")).toDouble(), studyDays);
             }},
            {QStringLiteral("نسبة الغياب"), Kind::Number, QString(), [studyDays](const Row &row) -> QVariant {
                 // Taken from the rounded share, so both columns add up to 100: 23.33 leaves
                 // 76.67. With no study days both are 0, as 100 here would report a full absence
                 // over no days at all.
                 return studyDays > 0 ? 100.0 - share(row.value(QStringLiteral("total")).toDouble(), studyDays) : 0.0;
             }}};
}

QList<Column> degrees()
{
    return {of(QStringLiteral("الرقم"), Kind::Integer, "degree_id"),
            text(QStringLiteral("العنوان"), "title"),
            text(QStringLiteral("الاستاذ"), "fullname"),
            text(QStringLiteral("الصف"), "class_title"),
            text(QStringLiteral("المادة"), "sub_title"),
            {QStringLiteral("الحالة"), Kind::Text, QString(),
             [](const Row &row) -> QVariant {
                 // Unlike flag(), no cell stays empty: a value other than 1, or none at all, reads
                 // as incomplete.
                 return row.value(QStringLiteral("state")).toLongLong() == 1 ? QStringLiteral("مكتملة")
                                                                             : QStringLiteral("غير مكتملة");
             }},
            of(QStringLiteral("التاريخ"), Kind::DateTime, "date")};
}

// Teachers' names come under `fullname` here, `teacher` in courses() and `teacher_name` in
// cyclesReport(), so columns cannot be moved between lists without checking their keys.
QList<Column> teachers()
{
    return {of(QStringLiteral("الرقم"), Kind::Integer, "teach_id"),
            text(QStringLiteral("الاسم"), "fullname"),
            text(QStringLiteral("الجنس"), "gender"),
            text(QStringLiteral("الهاتف"), "phone"),
            text(QStringLiteral("العنوان"), "address"),
            text(QStringLiteral("الاختصاص"), "specialty"),
            text(QStringLiteral("المؤهلات"), "qualifications"),
            of(QStringLiteral("تاريخ الإضافة"), Kind::DateTime, "date")};
}

// `date_start` and `date_end` are written as times of day despite their names; `date` is the
// moment the course was added.
QList<Column> courses()
{
    return {of(QStringLiteral("الرقم"), Kind::Integer, "cour_id"),
            text(QStringLiteral("المادة"), "sub_title"),
            text(QStringLiteral("الاستاذ"), "teacher"),
            text(QStringLiteral("الصف"), "class_title"),
            text(QStringLiteral("الشعبة"), "classT"),
            text(QStringLiteral("الدوام"), "date_type"),
            text(QStringLiteral("اليوم"), "day"),
            of(QStringLiteral("من"), Kind::Time, "date_start"),
            of(QStringLiteral("الى"), Kind::Time, "date_end"),
            of(QStringLiteral("تاريخ الإضافة"), Kind::DateTime, "date")};
}

// The stored kind goes through labelOf() to become the shown text. valuesSummary() gets the whole
// row, so rows for this list must carry all their fields, not just those named here.
QList<Column> auditLog()
{
    return {of(QStringLiteral("الرقم"), Kind::Integer, "id"),
            of(QStringLiteral("الوقت"), Kind::DateTime, "time"),
            {QStringLiteral("العملية"), Kind::Text, QString(),
             [](const Row &row) -> QVariant { return audit::labelOf(row.value(QStringLiteral("kind")).toString()); }},
            text(QStringLiteral("الوصف"), "description"),
            {QStringLiteral("القيم"), Kind::Text, QString(),
             [](const Row &row) -> QVariant { return audit::valuesSummary(row); }}};
}

} // namespace calvetra::xlsx::sheets
