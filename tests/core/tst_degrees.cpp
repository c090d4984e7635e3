/*
 * Checks the storage and listing of degrees, the record of which phone numbers each one was sent
 * to, and the building of WhatsApp chat links. The database tests write through DatabaseManager,
 * or by plain SQL where a state or failure has to be forced, then compare what its fetch methods
 * return with fixed expectations. They share one DatabaseManager instance, so isolation comes from
 * the fixture, which is set up before and torn down after every test function and data row. Row
 * ids are written as literals, so the order of the INSERT statements matters.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "text/WhatsAppLink.h"

#include <QUrlQuery>
#include <QtTest>
#include <SQLiteCpp/Exception.h>

using namespace calvetra;

namespace {

// A record without an "error" key also counts as success, because a missing value converts to
// false.
bool failed(const QVariantMap &record)
{
    return record.value("error").toBool();
}

QString msg(const QVariantMap &record)
{
    return record.value("msg").toString();
}

// An unknown name gives an empty row. Its lookups are all null, so sent() returns false for it.
Row rowOf(const Rows &rows, const QString &name)
{
    for (const Row &row : rows) {
        if (row.value("fullname").toString() == name)
            return row;
    }
    return {};
}

// Both conditions are needed. With a NULL phone and no sending, the two number columns both
// convert to an empty string and compare equal, so only the null sending id shows that nothing was
// sent.
bool sent(const Row &row, int phone)
{
    const QString n = QString::number(phone);
    return !row.value("ds_id_phone" + n).isNull() &&
           row.value("toNumber_phone" + n).toString() == row.value("phone" + n).toString();
}

} // namespace

class TestDegrees : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test calls this before each test function, and again for every row of a data-driven one.
    // The tests count on the ids that follow from the insert order: teachers 1 and 2, subjects 1
    // and 2, courses 1 to 3.
    void init()
    {
        // Level titles depend on this shared setting: the title "A1" expected for level 2 belongs
        // to the language school, so the setting is made anew for each test.
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        // The order matters: the documents fixture has to exist before the database is opened, and
        // the tables have to exist before the first INSERT.
        DatabaseManager::instance().database();
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('سارة')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        // Level 2 (A1) morning A and C, level 3 evening A.
        test::exec("INSERT INTO courses (subject, day, date_start, date_end, date_type, classT, teacher, class) VALUES "
                   "(1, 'الأحد', '8:00 AM', '9:00 AM', 'صباحي', 'A', 1, 2), "
                   "(2, 'الاثنين', '9:00 AM', '10:00 AM', 'صباحي', 'C', 2, 2), "
                   "(1, 'الأحد', '4:00 PM', '5:00 PM', 'مسائي', 'A', 1, 3)");
    }

    void cleanup() { m_docs.reset(); }

    void newDegreeComesFirstWithStateZero()
    {
        DatabaseManager &db = DatabaseManager::instance();
        QVERIFY(!failed(db.insertDegree(1, "اختبار شهري")));
        // Moves degree 1 clearly into the past. Degrees 2 and 3 normally share a timestamp, so the
        // expected order 3, 2, 1 covers both the date and the tie, where the higher id comes
        // first.
        test::exec("UPDATE degree SET date = '2024-01-01 10:00:00'");
        QVERIFY(!failed(db.insertDegree(2, "امتحان نصف السنة")));
        QVERIFY(!failed(db.insertDegree(3, "اختبار قصير"))); // same second as the one before

        const Rows rows = db.fetchDegrees();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value("degree_id").toLongLong(), 3);
        QCOMPARE(rows[1].value("degree_id").toLongLong(), 2);
        QCOMPARE(rows[2].value("degree_id").toLongLong(), 1);
        // Comparing key sets catches a column that is added, dropped or renamed, whatever the key
        // order.
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>({"degree_id", "title", "date", "fullname", "state", "class_title", "sub_title"}));
        QCOMPARE(rows[1].value("title").toString(), QStringLiteral("امتحان نصف السنة"));
        QCOMPARE(rows[1].value("fullname").toString(), QStringLiteral("سارة"));
        QCOMPARE(rows[1].value("class_title").toString(), QStringLiteral("A1"));
        QCOMPARE(rows[1].value("sub_title").toString(), QStringLiteral("رياضيات"));
        // The type is checked apart from the value, since toLongLong() would also turn the text
        // "0" or a null into 0.
        QCOMPARE(rows[0].value("state").typeId(), QMetaType::LongLong);
        QCOMPARE(rows[0].value("state").toLongLong(), 0);
    }

    void stateSurvivesReload()
    {
        DatabaseManager &db = DatabaseManager::instance();
        db.insertDegree(1, "اختبار");
        const QVariantMap record = db.updateDegreeState(1, 1);
        QVERIFY(!failed(record));
        QCOMPARE(msg(record), QString());
        // Closing forces the next fetch to open the database again, so the state read back comes
        // from storage and not from a live connection.
        db.close();
        QCOMPARE(db.fetchDegrees().first().value("state").toLongLong(), 1);
        QVERIFY(!failed(db.updateDegreeState(1, 0)));
        QCOMPARE(db.fetchDegrees().first().value("state").toLongLong(), 0);
    }

    void writeFailuresAreReported()
    {
        DatabaseManager &db = DatabaseManager::instance();
        QVariantMap record = db.insertDegree(99, "اختبار");
        QVERIFY(failed(record));
        QCOMPARE(msg(record), QStringLiteral("حدث خطأ أثناء الإدخال: FOREIGN KEY constraint failed"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree"), 0);

        // An UPDATE that matches no row is no error in SQLite, so the unknown id has to be
        // reported by a message of its own, without any SQLite text after it.
        record = db.updateDegreeState(99, 1);
        QVERIFY(failed(record));
        QCOMPARE(msg(record), QStringLiteral("لم يتم العثور على درجة بهذا المعرف"));

        db.insertDegree(1, "اختبار");
        // RAISE(ABORT) makes the update fail with a known text, which must appear after the
        // method's own prefix. The trigger fires for updates only, so the insert that follows is
        // not affected by it.
        test::exec("CREATE TRIGGER no_update BEFORE UPDATE ON degree BEGIN SELECT RAISE(ABORT, 'locked'); END");
        record = db.updateDegreeState(1, 1);
        QVERIFY(failed(record));
        QCOMPARE(msg(record), QStringLiteral("حدث خطأ أثناء تحديث الحالة: locked"));

        // Degree 1 exists by now, so the foreign key that fails is the one for student 99.
        record = db.insertDegreeSend(1, 99, "07701234567");
        QVERIFY(failed(record));
        QCOMPARE(msg(record), QStringLiteral("حدث خطأ أثناء الإدخال: FOREIGN KEY constraint failed"));
    }

    void deleteTakesTheSendingsAlong()
    {
        DatabaseManager &db = DatabaseManager::instance();
        test::exec("INSERT INTO student (fullname, class, study, gender, phone1, phone2) VALUES "
                   "('زينب', 2, 'صباحي', 'أنثى', '0770', '0780')");
        db.insertDegree(1, "اختبار");
        db.insertDegree(2, "اختبار آخر");
        QVERIFY(!failed(db.insertDegreeSend(1, 1, "0770")));
        QVERIFY(!failed(db.insertDegreeSend(1, 1, "0780")));
        QVERIFY(!failed(db.insertDegreeSend(2, 1, "0770")));

        // A failure half way keeps both the degree and its sendings.
        test::exec("CREATE TRIGGER keep BEFORE DELETE ON degree BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVariantMap record = db.deleteDegreeById(1);
        QVERIFY(failed(record));
        QCOMPARE(msg(record), QStringLiteral("حدث خطأ أثناء حذف الدرجة: refused"));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree WHERE degree_id = 1"), 1);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send WHERE degree = 1"), 2);
        test::exec("DROP TRIGGER keep");

        // With the trigger gone the same call succeeds and takes both sendings of degree 1 along,
        // while the one sending of degree 2 stays.
        record = db.deleteDegreeById(1);
        QVERIFY(!failed(record));
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree WHERE degree_id = 1"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send WHERE degree = 1"), 0);
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM degree_send WHERE degree = 2"), 1);
        QCOMPARE(db.fetchDegrees().size(), 1);
    }

    void coursesOfTheSelection_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QList<qint64>>("courses");
        // The qint64 casts are needed because Qt Test requires the type of each streamed value to
        // match its column. The expected ids are ordered: course 2 has to come before course 1.
        QTest::newRow("A and C") << qint64(2) << QStringList{"A", "C"} << "صباحي" << QList<qint64>{2, 1};
        QTest::newRow("C") << qint64(2) << QStringList{"C"} << "صباحي" << QList<qint64>{2};
        QTest::newRow("other shift") << qint64(2) << QStringList{"A", "C"} << "مسائي" << QList<qint64>{};
        QTest::newRow("evening level") << qint64(3) << QStringList{"A"} << "مسائي" << QList<qint64>{3};
        // An empty selection means no courses; it is not read as "no filter".
        QTest::newRow("no sections") << qint64(2) << QStringList{} << "صباحي" << QList<qint64>{};
    }

    void coursesOfTheSelection()
    {
        QFETCH(qint64, level);
        QFETCH(QStringList, sections);
        QFETCH(QString, shift);
        QFETCH(QList<qint64>, courses);
        const Rows rows = DatabaseManager::instance().fetchDegreeCourses(level, sections, shift);
        QList<qint64> ids;
        for (const Row &row : rows)
            ids << row.value("cour_id").toLongLong();
        QCOMPARE(ids, courses);
        if (!rows.isEmpty()) {
            QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                     QSet<QString>({"cour_id", "subject", "sub_title", "day", "classT", "date_start", "date_end",
                                    "date_type", "class", "teacher", "class_title", "date"}));
            QVERIFY(!rows[0].value("teacher").toString().isEmpty());
        }
    }

    void sendingRows()
    {
        DatabaseManager &db = DatabaseManager::instance();
        // The students get ids 1 to 6 in this order, so زينب is 2 and علي is 3 in the sendings
        // below.
        test::exec("INSERT INTO student (fullname, class, study, classType, gender, phone1, phone2) VALUES "
                   "('أحمد', 2, 'صباحي', 'A', 'ذكر', NULL, ''), "
                   "('زينب', 2, 'مسائي', 'E', 'أنثى', '07701234567', '0780'), "
                   "('علي', 2, 'صباحي', 'C', 'ذكر', '0790', NULL), "
                   "('مريم', 2, 'صباحي', 'B', 'أنثى', NULL, '0790'), "
                   "(NULL, 2, 'صباحي', 'A', 'ذكر', NULL, NULL), "
                   "('نور', 3, 'مسائي', 'A', 'أنثى', '0790', NULL)");
        db.insertDegree(1, "اختبار"); // level 2
        db.insertDegree(3, "اختبار"); // level 3

        Rows rows = db.fetchDegreeSendStudents(1);
        // Level 2 only, whatever the shift and section; by name descending, no name last.
        QStringList names;
        for (const Row &row : rows)
            names << row.value("fullname").toString();
        // SQLite treats NULL as the smallest value, so a descending sort puts the student without
        // a name at the end, read here as an empty string.
        QCOMPARE(names, QStringList({"مريم", "علي", "زينب", "أحمد", ""}));
        QCOMPARE(QSet<QString>(rows[0].keyBegin(), rows[0].keyEnd()),
                 QSet<QString>({"stud_id", "fullname", "phone1", "phone2", "ds_id_phone1", "toNumber_phone1",
                                "date_phone1", "ds_id_phone2", "toNumber_phone2", "date_phone2"}));
        for (const Row &row : rows)
            QVERIFY(!sent(row, 1) && !sent(row, 2));
        const Row ahmad = rowOf(rows, "أحمد"); // no phones at all
        // NULL and an empty phone stay distinct in the result.
        QVERIFY(ahmad.value("phone1").isNull());
        QCOMPARE(ahmad.value("phone2").toString(), QString(""));

        // Phone 1 of Zainab sent; the other degree's sendings do not count here.
        QVERIFY(!failed(db.insertDegreeSend(1, 2, "07701234567")));
        QVERIFY(!failed(db.insertDegreeSend(2, 2, "0780")));
        rows = db.fetchDegreeSendStudents(1);
        Row zainab = rowOf(rows, "زينب");
        QVERIFY(sent(zainab, 1));
        QVERIFY(!sent(zainab, 2));
        QCOMPARE(zainab.value("toNumber_phone1").toString(), QStringLiteral("07701234567"));
        QVERIFY(!zainab.value("date_phone1").toString().isEmpty());
        QVERIFY(zainab.value("date_phone2").isNull());

        // A number shared by two students counts as sent for both, each listed once.
        QVERIFY(!failed(db.insertDegreeSend(1, 3, "0790")));
        QVERIFY(!failed(db.insertDegreeSend(1, 3, "0790"))); // confirmed twice
        // Sendings are matched by degree and number, not by student: both were recorded for علي,
        // yet مريم has the number as phone 2 and counts too. Two sendings matching two students
        // would make a plain join return 5 + 2 = 7 rows; five are expected.
        rows = db.fetchDegreeSendStudents(1);
        QCOMPARE(rows.size(), 5);
        QVERIFY(sent(rowOf(rows, "علي"), 1));
        QVERIFY(sent(rowOf(rows, "مريم"), 2));
        QVERIFY(!sent(rowOf(rows, "مريم"), 1));

        // A changed phone 1 no longer matches the old sending: sendable again.
        test::exec("UPDATE student SET phone1 = '07709999999' WHERE stud_id = 2");
        zainab = rowOf(db.fetchDegreeSendStudents(1), "زينب");
        QVERIFY(!sent(zainab, 1));
        QVERIFY(zainab.value("ds_id_phone1").isNull());

        // The other degree lists the students of its own level only.
        rows = db.fetchDegreeSendStudents(2);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("fullname").toString(), QStringLiteral("نور"));
        QVERIFY(!sent(rows[0], 1)); // 0790 was sent for the first degree only
        QVERIFY(db.fetchDegreeSendStudents(99).isEmpty());
    }

    void whatsAppLink_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("link");
        QTest::newRow("leading zero") << "07701234567"
                                      << "whatsapp://send?phone=%2B96407701234567";
        QTest::newRow("no zero") << "7701234567"
                                 << "whatsapp://send?phone=%2B9647701234567";
        QTest::newRow("spaces") << "0770 123 4567"
                                << "whatsapp://send?phone=%2B9640770%20123%204567";
        // Without escaping, the ampersand would end the value and start a second key named x.
        QTest::newRow("added key") << "0770&x=1"
                                   << "whatsapp://send?phone=%2B9640770%26x%3D1";
        // The hash would otherwise cut the link off as a fragment, and "%41" has to stay literal
        // text instead of turning into "A", hence "%2541".
        QTest::newRow("fragment and escapes") << "0770#a%41+1"
                                              << "whatsapp://send?phone=%2B9640770%23a%2541%2B1";
        // Arabic digits are not converted to ASCII: ٠ is U+0660, which is D9 A0 in UTF-8, and ٧ is
        // D9 A7.
        QTest::newRow("arabic digits") << "٠٧٧٠"
                                       << "whatsapp://send?phone=%2B964%D9%A0%D9%A7%D9%A7%D9%A0";
    }

    void whatsAppLink()
    {
        QFETCH(QString, phone);
        QFETCH(QString, link);
        const QUrl url = whatsAppChatLink(phone);
        QVERIFY(url.isValid());
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
        QCOMPARE(url.scheme(), QStringLiteral("whatsapp"));
        QCOMPARE(url.host(), QStringLiteral("send"));
        QVERIFY(!url.hasFragment());
        // The stored text is one value of the one key, read back exactly.
        const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].first, QStringLiteral("phone"));
        // The prefix is put before the stored text as it stands, with spaces and leading zeros
        // kept: "0770 123 4567" reads back as "+9640770 123 4567".
        QCOMPARE(items[0].second, QStringLiteral("+964") + phone);
    }

private:
    // Held by pointer so that each test can drop its documents and start with new ones.
    std::unique_ptr<test::TestDocuments> m_docs;
};

// Runs with a QCoreApplication, so no display is needed. The moc include below has to follow the
// class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestDegrees)
#include "tst_degrees.moc"
