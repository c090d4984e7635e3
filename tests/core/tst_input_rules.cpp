/*
 * Feeds names and amounts to the input rules and then to the database writers, to show that both
 * give the same verdict. Each data row says what is typed and whether it must be refused. An
 * accepted value has to be stored, names in their tidied form, and a refused one must leave the
 * tables as they were. The writers report a refusal in different ways (false, an empty optional,
 * an error row or an exception), so each is checked in its own way.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/InputRules.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <limits>

using namespace calvetra;

class TestInputRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestDocuments> m_docs;

private slots:
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        // In a new database these three rows get id 1. The tests rely on that: cycles are added
        // with teacher and subject 1, payments with student 1, and the name query skips student 1.
        test::exec("INSERT INTO teachers (fullname) VALUES ('أحمد')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('رياضيات')");
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('سارة', 2, 'صباحي', 'أنثى')");
    }

    void cleanup() { m_docs.reset(); }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "علي حسن" << "علي حسن" << false;
        QTest::newRow("right-to-left override") << "\u202Eعلي حسن\u202C" << "علي حسن" << false;
        // Removing the controls leaves a space at the end, hidden until then by U+061C. The
        // expected text has none, so trimming has to come after the removal.
        QTest::newRow("marks and isolates") << "\u200Fسارة\u2066 Ali\u2069\u200E \u061C" << "سارة Ali" << false;
        QTest::newRow("every control") << QString("\u202A\u202B\u202D\u2067\u2068x") << "x" << false;
        QTest::newRow("at the bound") << QString(kMaxNameLength, QChar(0x0628)) << QString(kMaxNameLength, QChar(0x0628))
                                      << false;
        // The typed text is one character longer than the bound, yet accepted: the length is
        // measured after the controls are gone.
        QTest::newRow("controls do not count") << "\u202E" + QString(kMaxNameLength, QChar(0x0628))
                                               << QString(kMaxNameLength, QChar(0x0628)) << false;
        QTest::newRow("one over the bound") << QString(kMaxNameLength + 1, QChar(0x0628)) << "" << true;
        // 2621440 characters of two bytes each make 5242880 bytes, which is 5 MB.
        QTest::newRow("a 5 MB line") << QString(2621440, QChar(0x0628)) << "" << true;
    }

    // One rule for every writer of a name: a student's form, a teacher's, the import.
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        QCOMPARE(nameProblem(typed).isEmpty(), !refused);
        if (!refused)
            QCOMPARE(storedName(typed), stored);
        DatabaseManager &db = DatabaseManager::instance();
        // Counted before both writers run, so that a refused name can be shown to add no student
        // through either.
        const qint64 studentsBefore = test::scalar("SELECT count(*) FROM student");
        QCOMPARE(db.addStudent(typed, 2, "A", "صباحي", "", "", "", "ذكر", "", 0, 0, "", 0, "", 0, "", 1), !refused);
        const Row imported =
            db.addExcel(2, "B", {Row{{"name", typed}, {"gender", "ذكر"}}, Row{{"name", "زينب"}, {"gender", "أنثى"}}},
                        "صباحي");
        QCOMPARE(imported.value("error").toBool(), refused);
        if (refused) {
            QVERIFY(imported.value("msg").toString().contains(QStringLiteral("الاسم أطول من المسموح")));
            // The import also held a valid second row. An unchanged count shows that one refused
            // name stops the whole import, not just its own row.
            QCOMPARE(test::scalar("SELECT count(*) FROM student"), studentsBefore);
            QVERIFY_THROWS_EXCEPTION(InputRefused, db.insertTeacher(typed, "ذكر", "", "", "", ""));
            return;
        }
        const qint64 teacher = db.insertTeacher(typed, "ذكر", "", "", "", "");
        // UNION ALL keeps equal names apart; UNION would fold them into one. The expected four are
        // the student from the form, the two imported ones and the new teacher.
        SQLite::Statement names(db.database(), "SELECT fullname FROM student WHERE stud_id > 1 UNION ALL "
                                               "SELECT fullname FROM teachers WHERE teach_id = ?");
        names.bind(1, static_cast<int64_t>(teacher));
        QStringList kept;
        while (names.executeStep())
            kept << QString::fromStdString(names.getColumn(0).getString());
        QCOMPARE(kept, QStringList({stored, stored, "زينب", stored}));
    }

    void amounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("refused");
        QTest::newRow("an ordinary fee") << 25000.0 << false;
        QTest::newRow("at the bound") << kMaxAmount << false;
        QTest::newRow("just above") << kMaxAmount + 1 << true;
        // A double can't hold twenty nines; the nearest value is 1e20.
        QTest::newRow("1e20 typed as 99999999999999999999") << 99999999999999999999.0 << true;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << true;
    }

    // Every money writer: a payment, a cycle's price, an expense.
    void amounts()
    {
        QFETCH(double, amount);
        QFETCH(bool, refused);
        QCOMPARE(amountProblem(amount).isEmpty(), !refused);
        // Infinity must be refused too, but the wording that names the largest accepted amount is
        // checked for finite values alone.
        if (refused && std::isfinite(amount))
            QVERIFY(amountProblem(amount).startsWith(QStringLiteral("يرجى إدخال رقم صحيح، أكبر مبلغ مقبول")));
        DatabaseManager &db = DatabaseManager::instance();
        // An ordinary cycle that must succeed whatever the amount under test, so that the payment
        // and the update have a cycle to refer to.
        const qint64 cycle = db.addCycle("دورة", "", 1000, "د.ع", 50, 1, 1, "", "", "", "", "");
        QVERIFY(cycle > 0);
        QCOMPARE(db.insertPay(1, cycle, amount, "د.ع", "نقداً", "2024-2025").has_value(), !refused);
        QCOMPARE(db.addCycle("دورة", "", amount, "د.ع", 50, 1, 1, "", "", "", "", "") > 0, !refused);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                     db.insertExpense({{"category", "إيجار"}, {"amount", amount}}));
            QVERIFY_THROWS_EXCEPTION(InputRefused, db.updateCycle(cycle, "دورة", "", amount, "د.ع", 50, 1, 1, "", "",
                                                                  "", "", ""));
            QCOMPARE(test::scalar("SELECT count(*) FROM pay"), 0);
            QCOMPARE(test::scalar("SELECT count(*) FROM expenses"), 0);
            // The one cycle is the ordinary one from above; the refused addCycle left no row.
            QCOMPARE(test::scalar("SELECT count(*) FROM cycles"), 1);
        } else {
            QVERIFY(db.insertExpense({{"category", "إيجار"}, {"amount", amount}}) > 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestInputRules)
#include "tst_input_rules.moc"
