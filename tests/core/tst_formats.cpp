/*
 * Pins down how amounts, dates, times and distances in time are written as text, and how stored
 * text is read back into them. Most tests are tables: a _data function lists inputs with the
 * expected text, and the function of the same name runs once per row. Results that depend on now
 * or on the computer's zone are held still by a Baghdad zone, set once before all tests, and a
 * fixed clock renewed around each run. A test that changes the zone or the default locale puts it
 * back.
 */
#include "TestSupport.h"
#include "text/Formats.h"

#include <QtTest>

using namespace calvetra;

// The macro specialises a Qt template, so it has to stand outside every namespace and give the
// type its full name.
Q_DECLARE_METATYPE(calvetra::CurrencyAmount)

namespace {

// 12:00 in Baghdad (UTC+3, no summer time) is 09:00 UTC.
// Built after the zone is set: a local QDateTime keeps the offset it was made with.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::LocalTime);
}

} // namespace

class TestFormats : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test calls this once, before the first init(). The order matters because fixedNow()
    // builds a local time and so needs the zone to be in place.
    void initTestCase() { test::useZone("Asia/Baghdad"); }

    void init() { m_clock = std::make_unique<test::FixedClock>(fixedNow()); }

    // Lets go of the fixed clock before the next init() makes another, so two never exist at once.
    void cleanup() { m_clock.reset(); }

    void textMoney_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero text") << QVariant("0") << "0";
        QTest::newRow("rounds up") << QVariant("1234.5678") << "1,235";
        QTest::newRow("whole real") << QVariant("1000.0") << "1,000";
        QTest::newRow("rounds down") << QVariant("999.4") << "999";
        // Halves go away from zero on both sides: 2500.5 gives 2,501 and -2500.5 gives -2,501.
        QTest::newRow("half away from zero") << QVariant(2500.5) << "2,501";
        QTest::newRow("integer") << QVariant(qint64(25000)) << "25,000";
        QTest::newRow("millions") << QVariant("1234567") << "1,234,567";
        QTest::newRow("trillions") << QVariant(1234567890123.0) << "1,234,567,890,123";
        // U+200E is a left-to-right mark. Put before the minus, it keeps the sign on the left of
        // the digits inside Arabic text.
        QTest::newRow("negative") << QVariant("-2500.5") << "\u200E-2,501";
        // Rounds to zero, and then neither the minus nor the mark may remain.
        QTest::newRow("small negative") << QVariant(-0.4) << "0";
        QTest::newRow("arabic digits") << QVariant("٢٥٠٠٠") << "25,000";
        QTest::newRow("absent") << QVariant() << "0";
        QTest::newRow("null from the database") << QVariant(QMetaType::fromType<double>()) << "0";
        // Text that is no number comes back as it is, while a missing value above counts as 0.
        QTest::newRow("not a number") << QVariant("abc") << "abc";
        QTest::newRow("empty text") << QVariant("") << "";
        // Qt reads this text as a number, an infinite one, so it needs its own case to come back
        // unchanged.
        QTest::newRow("infinite text") << QVariant("inf") << "inf";
    }

    void textMoney()
    {
        QFETCH(QVariant, amount);
        QFETCH(QString, text);
        QCOMPARE(TextMoney(amount), text);
    }

    void convertToAgo_data()
    {
        QTest::addColumn<qint64>("offsetMs"); // the moment minus now
        QTest::addColumn<QString>("text");
        // A difference of exactly zero is worded as past, not as ahead.
        QTest::newRow("now") << qint64(0) << "منذُ لحظات";
        QTest::newRow("under a second ago") << qint64(-999) << "منذُ لحظات";
        QTest::newRow("under a second ahead") << qint64(500) << "بعد لحظات";
        QTest::newRow("seconds") << qint64(-5'000) << "منذُ 5 ثواني";
        // Partial units are cut off, not rounded: 59.999 s gives 59, and 90 s gives 1 minute. The
        // unit word stays the same whatever the number is.
        QTest::newRow("59 seconds") << qint64(-59'999) << "منذُ 59 ثواني";
        QTest::newRow("90 seconds") << qint64(-90'000) << "منذُ 1 دقيقة";
        // 2 * 3600 + 1800 is 9000 s, or two and a half hours, shown as 2. The next row is the same
        // distance ahead, with the other opening word.
        QTest::newRow("hours ago") << qint64(-(2 * 3600 + 1800) * 1000) << "منذُ 2 ساعة";
        QTest::newRow("hours ahead") << qint64((2 * 3600 + 1800) * 1000) << "بعد 2 ساعة";
        QTest::newRow("30 hours") << qint64(-30 * 3600 * 1000) << "منذُ 1 يوم";
        // Twelve days stay days; there is no step to weeks. The LL suffix makes the product
        // 64-bit: 12 days in milliseconds would still fit an int, but from 25 days on,
        // 2,160,000,000, it would not.
        QTest::newRow("12 days") << qint64(-12LL * 86400 * 1000) << "منذُ 12 يوم";
        QTest::newRow("days ahead") << qint64(3LL * 86400 * 1000) << "بعد 3 يوم";
    }

    void convertToAgo()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(QString, text);
        QCOMPARE(calvetra::convertToAgo(fixedNow().addMSecs(offsetMs)), text);
        // The same instant held with another Qt::TimeSpec reads the same.
        QCOMPARE(calvetra::convertToAgo(fixedNow().addMSecs(offsetMs).toUTC()), text);
        // At this offset the clock reads 04:00 when Baghdad reads 12:00. Comparing the written
        // hours instead of the instants would be eight hours off.
        QCOMPARE(calvetra::convertToAgo(fixedNow().addMSecs(offsetMs).toOffsetFromUtc(-5 * 3600)), text);
    }

    // An invalid time gives an empty text rather than a distance.
    void convertToAgoOfNoTime() { QCOMPARE(calvetra::convertToAgo(QDateTime()), QString()); }

    void fromDatabase_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("text");
        // Column defaults are UTC; now is 09:00 UTC.
        QTest::newRow("default stamp, just written") << "2024-03-15 09:00:00"
                                                     << "منذُ لحظات";
        // From 08:58:30 to 09:00:00 UTC is 90 s, so one whole minute.
        QTest::newRow("default stamp, 90 s") << "2024-03-15 08:58:30"
                                             << "منذُ 1 دقيقة";
        // 03:00 on the 14th to 09:00 on the 15th is 30 hours, so one whole day.
        QTest::newRow("default stamp, 30 h") << "2024-03-14 03:00:00"
                                             << "منذُ 1 يوم";
        // Texts the forms write are local.
        QTest::newRow("form text, just written") << "2024-03-15 12:00:00.000"
                                                 << "منذُ لحظات";
        // The milliseconds are what tells a form text from a column default: with them 14:30 is
        // local, two and a half hours after the fixed noon.
        QTest::newRow("form text ahead") << "2024-03-15 14:30:00.000"
                                         << "بعد 2 ساعة";
        // The T between date and time, with no zone after it, also means local time.
        QTest::newRow("iso local") << "2024-03-15T11:58:30"
                                   << "منذُ 1 دقيقة";
        QTest::newRow("iso utc") << "2024-03-15T08:58:30.000Z"
                                 << "منذُ 1 دقيقة";
        // 10:58:30 at +02:00 is 08:58:30 UTC, the same instant as in the row above.
        QTest::newRow("iso offset") << "2024-03-15T10:58:30+02:00"
                                    << "منذُ 1 دقيقة";
        // A date alone counts from local midnight: the 12th at 00:00 to the 15th at 12:00 is three
        // and a half days, shown as 3.
        QTest::newRow("date only") << "2024-03-12"
                                   << "منذُ 3 يوم";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("null word") << "null"
                                   << "";
        QTest::newRow("no date") << "abc"
                                 << "";
        // Shaped like a stamp but no real date, so it gives an empty text just as plain words do.
        QTest::newRow("month 13") << "2024-13-01 00:00:00"
                                  << "";
    }

    void fromDatabase()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, text);
        QCOMPARE(convertToAgoFromDatabase(stamp), text);
    }

    // The UTC stamp follows the computer's own zone, not a fixed shift.
    void fromDatabaseInAnotherZone()
    {
        test::useZone("UTC");
        // The same instant as fixedNow(), written in the new zone.
        m_clock->set(QDateTime(QDate(2024, 3, 15), QTime(9, 0), Qt::UTC));
        const QString stamp = convertToAgoFromDatabase(QStringLiteral("2024-03-15 08:58:30"));
        // In UTC the local form text and the UTC stamp name the same instant, so both give one
        // minute. In Baghdad this form text would be three hours older.
        const QString form = convertToAgoFromDatabase(QStringLiteral("2024-03-15 08:58:30.000"));
        // The zone goes back before the comparisons, because a failing QCOMPARE returns from the
        // function at once and would leave UTC in force for the tests that follow.
        test::useZone("Asia/Baghdad");
        QCOMPARE(stamp, QStringLiteral("منذُ 1 دقيقة"));
        QCOMPARE(form, QStringLiteral("منذُ 1 دقيقة"));
    }

    // The moment a payment stamp stands for, on the computer's clock: 22:30 UTC is 01:30 the next
    // day in Baghdad.
    void localFromDatabase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("local");
        QTest::newRow("UTC stamp") << "2024-03-05 22:30:00"
                                   << "2024-03-06 01:30:00";
        QTest::newRow("form text stays") << "2024-03-05 22:30:00.000"
                                         << "2024-03-05 22:30:00";
        QTest::newRow("zone named") << "2024-03-05T22:30:00Z"
                                    << "2024-03-06 01:30:00";
        // A null QString stands for "no moment"; the test tells it by isNull() and then expects an
        // invalid QDateTime.
        QTest::newRow("no date") << "null" << QString();
    }

    void localFromDatabase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, local);
        const QDateTime moment = calvetra::localFromDatabase(stored);
        // Validity is compared first, so a stamp that wrongly reads as valid fails here instead of
        // being skipped by the condition below.
        QCOMPARE(moment.isValid(), !local.isNull());
        if (moment.isValid())
            QCOMPARE(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), local);
    }

    // Words written beside the figures must tell the amount the figures show.
    void shownWholeAmount_data()
    {
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("half up") << QVariant(1500.5) << qint64(1501);
        QTest::newRow("down") << QVariant(1500.4) << qint64(1500);
        QTest::newRow("text") << QVariant("2500.75") << qint64(2501);
        // Away from zero again, so the whole number agrees with the figures TextMoney() writes.
        QTest::newRow("negative half") << QVariant(-2.5) << qint64(-3);
        // A missing amount is a real 0. Text that is no number gives an empty optional, as the
        // last check of the test shows.
        QTest::newRow("absent") << QVariant() << qint64(0);
    }

    void shownWholeAmount()
    {
        QFETCH(QVariant, amount);
        QFETCH(qint64, whole);
        QCOMPARE(calvetra::shownWholeAmount(amount), std::optional<qint64>(whole));
        // Ties the two functions together: without commas and the left-to-right mark, the written
        // amount must be the same whole number. For -2.5 the text is the mark followed by -3,
        // which leaves -3.
        QCOMPARE(TextMoney(amount).remove(QLatin1Char(',')).remove(QChar(0x200E)), QString::number(whole));
        QVERIFY(!calvetra::shownWholeAmount(QStringLiteral("abc")));
    }

    void formatDateOnly_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date text") << QVariant("2024-03-05") << "2024-03-05";
        // The day is taken as written, with no move between zones. shownDate() differs: for a late
        // UTC stamp it gives the next day in Baghdad.
        QTest::newRow("database stamp") << QVariant("2024-03-05 23:59:59") << "2024-03-05";
        QTest::newRow("form text") << QVariant("2024-03-05 10:00:00.123") << "2024-03-05";
        QTest::newRow("iso") << QVariant("2024-03-05T10:00:00") << "2024-03-05";
        QTest::newRow("iso utc") << QVariant("2024-03-05T10:00:00.5Z") << "2024-03-05";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(18, 0))) << "2024-03-05";
        // The year is not padded to four digits.
        QTest::newRow("date") << QVariant(QDate(987, 12, 1)) << "987-12-01";
        // Text that is not a proper date in the padded form is returned unchanged, as are the
        // impossible day and the plain words below.
        QTest::newRow("one-digit month and day") << QVariant("2024-3-5") << "2024-3-5";
        QTest::newRow("no such day") << QVariant("2024-02-30") << "2024-02-30";
        QTest::newRow("null word") << QVariant("null") << "null";
        QTest::newRow("words") << QVariant("غير محدد") << "غير محدد";
        QTest::newRow("no value") << QVariant() << "";
        // A number is neither a date nor text, so nothing is shown for it.
        QTest::newRow("a number") << QVariant(42) << "";
    }

    void formatDateOnly()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(calvetra::formatDateOnly(value), text);
    }

    // One way to write a stored moment on every screen, on the computer's clock, with Western digits
    // under an Arabic locale too.
    void shownMoments_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dateTime");
        // 00:38:08 UTC is 03:38:08 in Baghdad. The combined form drops the seconds, the time alone
        // keeps them.
        QTest::newRow("UTC stamp") << QVariant("2026-12-18 00:38:08") << "2026-12-18"
                                   << "03:38:08"
                                   << "2026-12-18 03:38";
        QTest::newRow("late evening is the next day") << QVariant("2024-03-05 22:30:00") << "2024-03-06"
                                                      << "01:30:00"
                                                      << "2024-03-06 01:30";
        QTest::newRow("form text is local") << QVariant("2024-03-05 22:30:00.000") << "2024-03-05"
                                            << "22:30:00"
                                            << "2024-03-05 22:30";
        // A day without a time is taken as local midnight, so it is not moved by three hours like
        // a UTC stamp.
        QTest::newRow("a day alone") << QVariant("2025-01-15") << "2025-01-15"
                                     << "00:00:00"
                                     << "2025-01-15 00:00";
        QTest::newRow("no date") << QVariant("null") << "" << "" << "";
        QTest::newRow("NULL") << QVariant() << "" << "" << "";
        // Words that are no date appear in all three forms, whereas the word null and a missing
        // value give empty texts.
        QTest::newRow("not a date stays") << QVariant("قبل العيد") << "قبل العيد"
                                          << "قبل العيد"
                                          << "قبل العيد";
    }

    void shownMoments()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, dateTime);
        // A default-built QLocale holds the default in force at this moment, so it has to be made
        // before setDefault() for the original to be restored at the end.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Iraq));
        // Without this check the test could pass merely because the Arabic digits were never
        // switched on.
        QCOMPARE(QLocale().toString(5), QStringLiteral("٥")); // the Arabic locale is in force
        QCOMPARE(shownDate(stored), date);
        QCOMPARE(shownTime(stored), time);
        QCOMPARE(shownDateTime(stored, TimeDetail::Minutes), dateTime);
        QCOMPARE(timeOfDayText(QTime(3, 38, 8), TimeDetail::Minutes), QStringLiteral("03:38"));
        QCOMPARE(dateText(QDate(2026, 12, 18)), QStringLiteral("2026-12-18"));
        QLocale::setDefault(before);
    }

    // Totals over several currencies are given per currency, never added: the institute's own first.
    void moneyPerCurrency_data()
    {
        QTest::addColumn<QList<CurrencyAmount>>("amounts");
        QTest::addColumn<QString>("shown");
        const QString dinar = QStringLiteral("د.ع");
        const QString dollar = QStringLiteral("$");
        QTest::newRow("nothing") << QList<CurrencyAmount>{} << "0";
        QTest::newRow("one currency") << QList<CurrencyAmount>{{dinar, 25000}} << "25,000 د.ع";
        // The dinar amount moves to the front although it comes second in the input.
        QTest::newRow("dinars first") << QList<CurrencyAmount>{{dollar, 900}, {dinar, 7230000}}
                                      << "7,230,000 د.ع · 900 $";
        // A null amount drops its currency altogether, which an amount of 0 does not: the next row
        // keeps its zero dinars. 900.4 is rounded as in TextMoney().
        QTest::newRow("a sum over nothing is left out")
            << QList<CurrencyAmount>{{dinar, QVariant()}, {dollar, 900.4}} << "900 $";
        // Dinar moves from last to first; the euro and the dollar keep the order they came in.
        QTest::newRow("others keep their order")
            << QList<CurrencyAmount>{{QStringLiteral("€"), 5}, {dollar, -50}, {dinar, 0}} << "0 د.ع · 5 € · -50 $";
        // With an empty currency name the amount stands alone, with no space after it.
        QTest::newRow("no currency") << QList<CurrencyAmount>{{QString(), 1000}} << "1,000";
    }

    void moneyPerCurrency()
    {
        QFETCH(QList<CurrencyAmount>, amounts);
        QFETCH(QString, shown);
        const QString text = calvetra::moneyPerCurrency(amounts);
        // The expected texts carry no direction characters, so the comparison goes through
        // shownText(), while the raw text is kept for the check below. U+2066 and U+2067 open an
        // isolate; the plain 0 for an empty list has none.
        QCOMPARE(test::shownText(text), shown);
        // One piece whose own order holds inside any line.
        if (text != QLatin1String("0"))
            QVERIFY(text.startsWith(QChar(0x2066)) || text.startsWith(QChar(0x2067)));
    }

    void twelveHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // The hour is written without a leading zero, the minutes with two digits.
        QTest::newRow("afternoon") << QTime(13, 5) << "1:05 PM";
        // Hour 0 is written as 12 AM and hour 12 as 12 PM; taking the hour modulo 12 alone would
        // show 0 for both.
        QTest::newRow("after midnight") << QTime(0, 30) << "12:30 AM";
        QTest::newRow("noon") << QTime(12, 0) << "12:00 PM";
        QTest::newRow("morning") << QTime(8, 0) << "8:00 AM";
        QTest::newRow("before noon") << QTime(11, 59) << "11:59 AM";
        QTest::newRow("before midnight") << QTime(23, 59) << "11:59 PM";
        QTest::newRow("invalid") << QTime() << "";
    }

    void twelveHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(convertTo12HourFormat(time), text);
    }

    void readTwelveHour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time"); // invalid: nothing read
        QTest::newRow("afternoon") << "1:05 PM" << QTime(13, 5);
        QTest::newRow("after midnight") << "12:30 AM" << QTime(0, 30);
        QTest::newRow("noon") << "12:00 PM" << QTime(12, 0);
        // The reader takes a leading zero, although convertTo12HourFormat() does not write one.
        QTest::newRow("leading zero") << "08:00 AM" << QTime(8, 0);
        QTest::newRow("old default end") << "05:00 PM" << QTime(17, 0);
        // Without a marker the text is read on the 24-hour clock, where 23 is the last hour.
        QTest::newRow("no marker") << "14:30" << QTime(14, 30);
        // With a marker the hour must lie between 1 and 12, so 13 PM and 0 AM are refused rather
        // than adjusted.
        QTest::newRow("hour 13 with marker") << "13:00 PM" << QTime();
        QTest::newRow("hour 0 with marker") << "0:30 AM" << QTime();
        // Minutes need two digits; 1:5 could not be told from a half-typed time.
        QTest::newRow("one-digit minutes") << "1:5 PM" << QTime();
        QTest::newRow("minute 60") << "1:60 AM" << QTime();
        QTest::newRow("hour 24") << "24:00" << QTime();
        QTest::newRow("unknown marker") << "1:05 XM" << QTime();
        QTest::newRow("empty") << "" << QTime();
        QTest::newRow("words") << "abc" << QTime();
    }

    void readTwelveHour()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        const std::optional<QTime> read = parse12HourTime(text);
        // An invalid QTime in the table stands for an empty optional. Checking this first makes
        // the dereference below valid for the rows that do hold a time.
        QCOMPARE(read.has_value(), time.isValid());
        if (read)
            QCOMPARE(*read, time);
    }

    void twelveHourRoundTrip()
    {
        // Runs through all 1440 minutes of a day, so what the writer produces is always readable.
        // Minute 805, for example, is 13:25, written as 1:25 PM and read back as 13:25.
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const QTime time(minute / 60, minute % 60);
            QCOMPARE(parse12HourTime(convertTo12HourFormat(time)), std::optional<QTime>(time));
        }
    }

private:
    // Held by pointer so that init() and cleanup() can begin and end the fixed clock around each
    // run.
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
