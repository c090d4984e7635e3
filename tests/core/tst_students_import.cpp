/*
 * Checks the import of a pasted list of students in its two steps: parseImportText turns text into
 * rows of name and gender, and addExcel writes such rows for one level, section and shift. The
 * steps are tested apart and then joined in the last test. The write is all or nothing, and it
 * reports the outcome in a Row with error and msg instead of throwing. One student is seeded
 * before each test, so imported ids start at 2.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/StudentsImport.h"

#include <QtTest>

using namespace calvetra;

namespace {

// Builds rows by hand, so the write tests do not depend on the parser. A name with no matching
// gender gets ذكر, the same value the parser gives.
Rows entries(const QStringList &names, const QStringList &genders = {})
{
    Rows out;
    for (qsizetype i = 0; i < names.size(); ++i)
        out << Row{{"name", names.at(i)}, {"gender", genders.value(i, QStringLiteral("ذكر"))}};
    return out;
}

} // namespace

class TestStudentsImport : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        DatabaseManager::instance().database();
        // This student must outlive a failed import: the count has to go back to 1, not 0.
        test::exec("INSERT INTO student (fullname, class, classType, study, gender) VALUES ('قديم', 2, 'A', 'صباحي', "
                   "'ذكر')");
    }

    void cleanup() { m_docs.reset(); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("white space only") << " \n\t\n  \r\n" << QStringList{};
        QTest::newRow("blank lines between") << "علي حسن\n\n\nزينب\n  \nمريم\n"
                                             << QStringList{"علي حسن", "زينب", "مريم"};
        // Only the ends are trimmed; the two spaces inside the first name stay.
        QTest::newRow("tabs and spaces at the ends") << "\t علي  حسن \t\n\tزينب\t" << QStringList{"علي  حسن", "زينب"};
        // A carriage return with its line feed is one line end, while the next case shows that a
        // carriage return alone also ends a line.
        QTest::newRow("windows line ends") << "علي\r\nزينب\r\n\r\nمريم" << QStringList{"علي", "زينب", "مريم"};
        QTest::newRow("lone carriage returns") << "علي\rزينب" << QStringList{"علي", "زينب"};
        QTest::newRow("no line end") << "  Ali  " << QStringList{"Ali"};
        // The second line holds only U+FFFD, so it becomes empty once that is dropped and yields
        // no row.
        QTest::newRow("NUL, U+FFFD and control characters dropped")
            << QStringLiteral("عل%1ي\n%2\n\x01زينب").arg(QChar(0)).arg(QChar(QChar::ReplacementCharacter))
            << QStringList{"علي", "زينب"};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const Rows parsed = parseImportText(text);
        QStringList names;
        for (const Row &entry : parsed) {
            // The pasted text has no gender, so the parser adds one to each entry. The keys are
            // expected in sorted order.
            QCOMPARE(entry.keys(), QStringList({"gender", "name"}));
            QCOMPARE(entry.value("gender").toString(), QStringLiteral("ذكر"));
            names << entry.value("name").toString();
        }
        QCOMPARE(names, expected);
    }

    void importsAllWithTheirGenders()
    {
        const Row result = DatabaseManager::instance().addExcel(
            4, "C", entries({"علي", "زينب", "مريم"}, {"ذكر", "أنثى", "أنثى"}), "مسائي");
        QCOMPARE(result.value("error").toBool(), false);
        QCOMPARE(result.value("msg").toString(), QStringLiteral("تمت إضافة السجلات بنجاح"));
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 4 AND classType = 'C' AND study = 'مسائي'"),
                 3);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE gender = 'أنثى'"), 2);
        // The seeded student has id 1, so the second imported name gets id 3: rows are written in
        // list order.
        QCOMPARE(test::scalar("SELECT stud_id FROM student WHERE fullname = 'زينب' AND gender = 'أنثى'"), 3);
        // Only the five values are written: no card, no phones, the column defaults for the rest.
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE stud_id > 1 AND code IS NULL AND phone1 IS NULL "
                              "AND address IS NULL AND deferDate IS NULL AND isFree = 0 AND isSingle = 1 "
                              "AND isGraduate = 0 AND date IS NOT NULL"),
                 3);
        // Imported students count as students without a card.
        QCOMPARE(DatabaseManager::instance().getStudentByCode("null").size(), 4);
    }

    void failingRowStoresNothing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("unknown level") << 99 << entries({"علي", "زينب"});
        Rows missingGender = entries({"علي", "زينب", "مريم"});
        missingGender[2].remove("gender");
        // The two good rows come before the bad one, so anything already written for them must be
        // undone.
        QTest::newRow("last row without gender") << 2 << missingGender;
    }

    void failingRowStoresNothing()
    {
        QFETCH(int, level);
        QFETCH(Rows, rows);
        const Row result = DatabaseManager::instance().addExcel(level, "A", rows, "صباحي");
        QCOMPARE(result.value("error").toBool(), true);
        QVERIFY2(result.value("msg").toString().startsWith(QStringLiteral("حدث خطأ أثناء الإضافة: ")),
                 qPrintable(result.value("msg").toString()));
        // The message has to carry the database's own reason after the fixed opening.
        QVERIFY(result.value("msg").toString().contains("constraint failed"));
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 1);

        // The connection is usable afterwards and a good import goes through.
        QCOMPARE(DatabaseManager::instance().addExcel(2, "A", entries({"سارة"}), "صباحي").value("error").toBool(),
                 false);
        QCOMPARE(test::scalar("SELECT count(*) FROM student"), 2);
    }

    void pastedColumnEndToEnd()
    {
        QString text;
        // Every fiftieth name is followed by a blank line, ten in all, so 510 lines must give 500
        // rows.
        for (int i = 1; i <= 500; ++i)
            text += QStringLiteral("  طالب %1\t\r\n").arg(i) + (i % 50 == 0 ? QStringLiteral("\r\n") : QString());
        const Rows parsed = parseImportText(text);
        QCOMPARE(parsed.size(), 500);
        QCOMPARE(parsed.last().value("name").toString(), QStringLiteral("طالب 500"));
        QCOMPARE(DatabaseManager::instance().addExcel(3, "B", parsed, "صباحي").value("error").toBool(), false);
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE class = 3"), 500);
        // The match is exact, so it fails if the leading spaces or the trailing tab were stored.
        QCOMPARE(test::scalar("SELECT count(*) FROM student WHERE fullname = 'طالب 17'"), 1);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestStudentsImport)
#include "tst_students_import.moc"
