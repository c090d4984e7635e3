/*
 * Checks the lookup lists that getData returns by type name, the errors it throws, and the choice
 * of level list by a stored preference. The fixture is written with direct SQL before each test,
 * in an order that differs from the expected one, so a list returned in the order of insertion
 * would fail. The data-driven tests pass their parameters as a map, and the expected totals follow
 * from the five students in the fixture.
 */
#include "TestSupport.h"

#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "settings/Preferences.h"

#include <QtTest>

#include <stdexcept>

using namespace calvetra;

class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        // The ids follow the order of insertion: teacher 1 is يوسف and 2 is أحمد, subject 1 is
        // فيزياء and 2 is رياضيات. By name the second of each comes first.
        test::exec("INSERT INTO teachers (fullname) VALUES ('يوسف'), ('أحمد')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء'), ('رياضيات')");
        // Level 2 has three morning students, in sections A, C and B, and one evening student in
        // A. Level 3 has one morning student in A. The totals below are counted from these.
        test::exec("INSERT INTO student (fullname, class, classType, study, gender) VALUES "
                   "('زينب', 2, 'A', 'صباحي', 'أنثى'), ('علي', 2, 'C', 'صباحي', 'ذكر'), "
                   "('مريم', 2, 'B', 'صباحي', 'أنثى'), ('حسن', 2, 'A', 'مسائي', 'ذكر'), "
                   "('نور', 3, 'A', 'صباحي', 'أنثى')");
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject, date) VALUES "
                   "(1000, 'د.ع', 30, 1, 1, '2024-01-01 10:00:00'), (2000, '$', 20, 2, 2, '2024-05-01 10:00:00')");
    }

    void cleanup() { m_docs.reset(); }

    void listsAreOrdered()
    {
        DatabaseManager &db = DatabaseManager::instance();
        const Rows teachers = db.getData("teacher");
        QCOMPARE(teachers.size(), 2);
        QCOMPARE(teachers[0].value("fullname").toString(), QStringLiteral("أحمد"));
        // Comparing the whole key list, and not looking up one key, also fails when a column is
        // added.
        QCOMPARE(teachers[0].keys(), QStringList({"fullname", "teach_id"}));

        const Rows subjects = db.getData("subject");
        QCOMPARE(subjects[0].value("sub_title").toString(), QStringLiteral("رياضيات"));

        const Rows students = db.getData("student");
        QCOMPARE(students.size(), 5);
        QCOMPARE(students[0].value("fullname").toString(), QStringLiteral("حسن"));
        // The student's class is 2, and the title comes from the level list set in init, whose
        // second entry is A1.
        QCOMPARE(students[0].value("class_title").toString(), QStringLiteral("A1"));

        const Rows cycles = db.getData("cycles");
        QCOMPARE(cycles.size(), 2);
        QCOMPARE(cycles[0].value("cycle_id").toLongLong(), 2); // newest first
        QCOMPARE(cycles[0].value("subject").toString(), QStringLiteral("رياضيات"));
        QCOMPARE(cycles[0].value("fullname").toString(), QStringLiteral("أحمد"));
        // Compared as sets, so the order of the columns doesn't matter but a missing or extra one
        // does.
        QCOMPARE(QSet<QString>(cycles[0].keyBegin(), cycles[0].keyEnd()),
                 QSet<QString>({"cycle_id", "cost", "percentage", "currency", "fullname", "subject", "date", "day",
                                "time_start", "time_end"}));
    }

    void totalStudent_data()
    {
        QTest::addColumn<QString>("study");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<qint64>("total");
        // زينب is in A and علي in C; مريم in B is left out, and حسن in A studies in the evening,
        // which makes 2.
        QTest::newRow("A and C") << "صباحي" << 2 << QStringList{"A", "C"} << qint64(2);
        QTest::newRow("all") << "صباحي" << 2 << QStringList{"A", "B", "C", "D", "E"} << qint64(3);
        QTest::newRow("evening") << "مسائي" << 2 << QStringList{"A"} << qint64(1);
        QTest::newRow("other level") << "صباحي" << 3 << QStringList{"A"} << qint64(1);
        // An empty list of sections is a valid question with the answer 0. Leaving the parameter
        // out is an error, as the errors test shows.
        QTest::newRow("no sections") << "صباحي" << 2 << QStringList{} << qint64(0);
    }

    void totalStudent()
    {
        QFETCH(QString, study);
        QFETCH(int, level);
        QFETCH(QStringList, sections);
        QFETCH(qint64, total);
        const Rows rows = DatabaseManager::instance().getData(
            "totalStudent", {{"study", study}, {"class", level}, {"classTypes", sections}});
        // One row comes back even when the total is 0.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("total").toLongLong(), total);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("message");
        QTest::newRow("no params") << "totalStudent" << QVariantMap{}
                                   << "Missing required parameters for totalStudent";
        QTest::newRow("no sections") << "totalStudent" << QVariantMap{{"study", "صباحي"}, {"class", 2}}
                                     << "Missing required parameters for totalStudent";
        // The type name must match exactly: teacher is known, the plural is not.
        QTest::newRow("unknown") << "teachers" << QVariantMap{} << "Invalid type: teachers";
    }

    void errors()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, params);
        QFETCH(QString, message);
        try {
            DatabaseManager::instance().getData(type, params);
            // Reached when getData returns normally, so a missing exception fails the test instead
            // of passing unnoticed.
            QFAIL("no error");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    void preferenceChoosesTheList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("second");
        // A null string stands for a preference that isn't stored at all. It must lead to the same
        // seven entries as language.
        QTest::newRow("absent") << QString() << 7 << "A1";
        QTest::newRow("language") << "language" << 7 << "A1";
        QTest::newRow("original") << "original" << 13 << "أول ابتدائي";
        QTest::newRow("other") << "levels" << 16 << "المستوى 1";
    }

    void preferenceChoosesTheList()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(QString, second);
        // With a null string nothing is written, so the lookup below meets a key without a value.
        if (!stored.isNull())
            Preferences::setValue(Preferences::kSelectedLevelType, stored);
        const LevelList levels = listOffline::listForPreference(Preferences::value(Preferences::kSelectedLevelType));
        QCOMPARE(levels.size(), count);
        QCOMPARE(levels.first().class_title, QStringLiteral("متخرج"));
        QCOMPARE(levels.first().class_id, QStringLiteral("1"));
        QCOMPARE(levels.at(1).class_title, second);
        // The first id is 1 and the last equals the number of entries, such as 13 for original.
        // The count includes the leading متخرج entry.
        QCOMPARE(levels.last().class_id, QString::number(count));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestLookups)
#include "tst_lookups.moc"
