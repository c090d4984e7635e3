/*
 * Checks the texts of a payment form and turns them into a stored payment. The steps are separate
 * so that a screen can ask the user in between: paymentFieldsProblem first, then
 * academicYearReady, then recordPayment, which parses the texts itself and so tests them again. A
 * standard exception inside recordPayment ends as a message in PaymentAttempt, so the caller
 * handles one kind of result.
 */
#include "payments/PaymentEntry.h"

#include "common/Dialogs.h"
#include "common/Navigator.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "shell/ScreenLinks.h"
#include "text/Numbers.h"

#include <QDebug>
#include <stdexcept>

namespace calvetra {

namespace {
// The whole text must be a number: "12" gives 12, while an empty text, "null" or "12a" throws, and
// recordPayment catches it.
qint64 parseId(const QString &value, const char *what)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("not a ") + what + " id: " + value.toStdString());
    return id;
}
} // namespace

QString paymentFieldsProblem(const PaymentFields &fields)
{
    if (fields.studentId.isEmpty() || fields.studentId == QLatin1String("null"))
        return QStringLiteral("اختر الطالب اولاً");
    if (fields.cycleId.isEmpty() || fields.cycleId == QLatin1String("null") || fields.amount.isEmpty() ||
        fields.currency.isEmpty() || fields.method.isEmpty())
        return QStringLiteral("يرجى ملئ كل الحقول المطلوبة");
    // A payment of nothing (or less) is no payment.
    const std::optional<double> amount = parseNumber(fields.amount);
    // Amounts of 0 and -5 get the same message as text that is no number.
    if (!amount || *amount <= 0)
        return QStringLiteral("يرجى إدخال رقم صحيح");
    return {};
}

bool academicYearReady(QWidget *screen)
{
    if (!AppSettings::current().theYear.trimmed().isEmpty())
        return true;
    if (askToGoOn(QStringLiteral("أدخل معلومات المعهد (السنة) اولاً"), QStringLiteral("معلومات المعهد"),
                  QStringLiteral("noAcademicYearDialog"), screen))
        SlideRightRoute(ScreenLinks::instituteSettings());
    // False even after the settings were opened: the user has to start the save again.
    return false;
}

PaymentAttempt recordPayment(const PaymentFields &fields)
{
    PaymentAttempt attempt;
    try {
        const qint64 studentId = parseId(fields.studentId, "student");
        const qint64 cycleId = parseId(fields.cycleId, "cycle");
        const std::optional<double> amount = parseNumber(fields.amount);
        if (!amount)
            throw std::invalid_argument("the amount is not a number");
        const QString year = AppSettings::current().theYear;
        // Only the test trims; the year is passed on as the settings hold it.
        if (year.trimmed().isEmpty())
            throw std::invalid_argument("no academic year set");
        attempt.payId =
            DatabaseManager::instance().insertPay(studentId, cycleId, *amount, fields.currency, fields.method, year);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        attempt.message = QStringLiteral("حدث خطأ ما");
        return attempt;
    }
    // An empty id without an exception also counts as not saved and has its own message.
    attempt.message = attempt.payId ? QStringLiteral("تم الحفظ بنجاح") : QStringLiteral("لم يتم حفظ بنجاح");
    return attempt;
}

} // namespace calvetra
