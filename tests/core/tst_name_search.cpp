/*
 * Checks how a typed query finds students, from the bare text functions, through the searches of
 * the database manager, down to a StudentSearchIndex driven by hand. Qt Test runs init() and
 * cleanup() around each data row as well as each plain test, so a row starts with new test
 * documents and leaves no students to the next. The helpers at the top add students and turn
 * results into lists of names, which lets a comparison check the order along with the content. The
 * later tests write students in several ways and then search again, because an index held in
 * memory must notice those writes.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "store/StudentSearch.h"
#include "text/NameSearch.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace calvetra;

namespace {

DatabaseManager &store()
{
    return DatabaseManager::instance();
}

// Reads the names in the order of the ids. An id without a row gives a null string instead of
// being skipped, so the list keeps its length and a stale id shows up in the comparison.
QStringList namesOf(const QList<qint64> &ids)
{
    SQLite::Statement query(store().database(), "SELECT fullname FROM student WHERE stud_id = ?");
    QStringList names;
    for (qint64 id : ids) {
        // SQLite refuses to bind a statement that has been stepped and not reset, so the reset has
        // to come before the bind.
        query.reset();
        query.bind(1, static_cast<int64_t>(id));
        names << (query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString());
    }
    return names;
}

// The rows carry the name under "stud_name", while the table column is "fullname". A row without
// that key would give an empty string here.
QStringList names(const Rows &rows)
{
    QStringList out;
    for (const Row &row : rows)
        out << row.value(QStringLiteral("stud_name")).toString();
    return out;
}

// Only the name, phone, card code and graduate flag vary; the rest is fixed, so it cannot explain
// a difference between search results. A failing QVERIFY returns from this helper alone: the
// failure is recorded, but the calling test runs on.
void addStudent(const QString &name, const QString &phone = QString(), const QString &code = QStringLiteral("null"),
                int graduate = 0)
{
    QVERIFY(store().addStudent(name, 2, QStringLiteral("A"), QStringLiteral("صباحي"), phone, QString(), QString(),
                               QStringLiteral("ذكر"), code, 0, 0, QStringLiteral("null"), 0, QStringLiteral("null"),
                               graduate, QStringLiteral("null"), 1));
}

} // namespace

class TestNameSearch : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        // Opens the connection once the test documents exist. The store then works on the file
        // that m_docs->databaseFile() names, which the tests with a second connection rely on.
        store().database();
    }

    void cleanup() { m_docs.reset(); }

    // Every rule in both directions: what staff type against what was stored, and the reverse.
    void queryMatchesName_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("match");

        // Each pair makes two rows below, so a rule that folded only the query or only the stored
        // name would fail one of them. Some pairs need two rules at once: فايزه finds فائزة only
        // if both the hamza on yaa and the final taa marbuta are folded.
        const struct
        {
            const char *rule;
            const char16_t *plain;
            const char16_t *stored;
        } pairs[] = {
            {"hamza above alef", u"احمد", u"أحمد"},
            {"hamza below alef", u"ابراهيم", u"إبراهيم"},
            {"madda alef", u"امنة", u"آمنة"},
            {"wasla alef", u"احمد", u"ٱحمد"},
            {"taa marbuta", u"فاطمه", u"فاطمة"},
            {"alef maqsura", u"مصطفي", u"مصطفى"},
            {"hamza on waw", u"مومن", u"مؤمن"},
            {"hamza on yaa", u"فايزه", u"فائزة"},
            {"Persian kaf and yeh", u"كريم", u"کریم"},
            {"tashkeel", u"محمد", u"مُحَمَّد"},
            {"superscript alef", u"عبد الرحمن", u"عبد الرحمٰن"},
            {"tatweel", u"علي", u"عـــلي"},
            {"Arabic-Indic digits", u"نور 2", u"نور ٢"},
            {"Persian digits", u"نور 2", u"نور ۲"},
            {"Latin case", u"ali hassan", u"ALI Hassan"},
            {"runs of spaces", u"احمد علي", u"أحمد   علي"},
            {"decomposed hamza", u"احمد", u"\u0627\u0654حمد"},
            {"presentation forms", u"لا", u"\uFEFB"},
        };

        for (const auto &pair : pairs) {
            const QString plain = QString::fromUtf16(pair.plain);
            const QString stored = QString::fromUtf16(pair.stored);
            QTest::addRow("%s: plain finds stored", pair.rule) << plain << stored << true;
            QTest::addRow("%s: stored finds plain", pair.rule) << stored << plain << true;
        }
        // These rows run one way only, since a query may be shorter than the name it finds and the
        // reverse would not match.
        QTest::newRow("double space typed") << u"احمد  علي"_qs << u"أحمد علي"_qs << true;
        QTest::newRow("spaces around") << u"  احمد "_qs << u"أحمد"_qs << true;
        QTest::newRow("first and last name") << u"احمد علي"_qs << u"أحمد محمد علي"_qs << true;
        QTest::newRow("any word order") << u"علي احمد"_qs << u"أحمد محمد علي"_qs << true;
        QTest::newRow("beginnings of words") << u"اح مح"_qs << u"أحمد محمد"_qs << true;
        QTest::newRow("inside a word") << u"حمد"_qs << u"أحمد"_qs << true;
        QTest::newRow("inside another word") << u"حمد"_qs << u"محمد"_qs << true;
        QTest::newRow("joined compound") << u"الله"_qs << u"عبدالله"_qs << true;
        QTest::newRow("part of a joined family name") << u"جبور"_qs << u"علي الجبوري"_qs << true;
        // Each word of the query may sit inside a different word of the name, in any order: بوري
        // is found in الجبوري and حمد in أحمد.
        QTest::newRow("parts of two words") << u"بوري حمد"_qs << u"أحمد الجبوري"_qs << true;
        QTest::newRow("whole text across words") << u"د علي"_qs << u"أحمد علي"_qs << true;
        // احمد is found but سالم is not, and one missing word is enough to reject the name.
        QTest::newRow("every word must be found") << u"احمد سالم"_qs << u"أحمد علي"_qs << false;
        // Both words have the same four letters, but in another order, so the letters must be
        // found as a connected run.
        QTest::newRow("another letter") << u"احمد"_qs << u"حامد"_qs << false;
        // Folding joins ة with ه only; an open ت remains a letter of its own.
        QTest::newRow("taa is not taa marbuta") << u"فاطمت"_qs << u"فاطمة"_qs << false;
        // Had the query been put into an SQL LIKE pattern as typed, % would match every name and _
        // any one letter, so نو_ would find نورا.
        QTest::newRow("percent is a letter") << u"%"_qs << u"نور"_qs << false;
        QTest::newRow("underscore is a letter") << u"نور_"_qs << u"نور_1"_qs << true;
        QTest::newRow("underscore is no wildcard") << u"نو_"_qs << u"نورا"_qs << false;
    }

    void queryMatchesName()
    {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(bool, match);
        // The query goes in as typed, because NameQuery folds it itself. The name has to pass
        // through searchForm() first, as matches() is given text already folded.
        QCOMPARE(NameQuery(query).matches(searchForm(name)), match);
    }

    void searchFormKeepsOnlyWhatMatters()
    {
        // The vowel marks and the right-to-left mark vanish, the outer space and tab are trimmed,
        // and the two inner spaces become one.
        QCOMPARE(searchForm(u" أَحْمَد  \u200Fعلي\t"), u"احمد علي"_qs);
        // Both digit families become ASCII and everything else is dropped: ٠٧٧٠ gives 0770, ۱۲۳
        // gives 123, and 45 follows without the dash or the space.
        QCOMPARE(searchDigits(u"٠٧٧٠-۱۲۳ 45"), u"077012345"_qs);
        // A space between digits still leaves a number, while a single word of letters makes the
        // query a name.
        QVERIFY(NameQuery(u"٠٧٧٠ 12").isNumber());
        QVERIFY(!NameQuery(u"علي 12").isNumber());
        // A tatweel between spaces folds away to nothing, so a query can be empty although the
        // typed text is not.
        QVERIFY(NameQuery(u" \u0640 ").isEmpty());
    }

    // By name as the list orders names, wherever the query sits in them; digits find phones and
    // card codes too.
    void storeSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // أحمد علي comes first although the match is in its second word: the order is that of the
        // names, not of how well they match.
        QTest::newRow("by name") << u"علي"_qs
                                 << QStringList{u"أحمد علي"_qs, u"زينب علي"_qs, u"علي"_qs, u"علي حسن"_qs, u"عليا"_qs};
        QTest::newRow("inside a word") << u"لي"_qs
                                       << QStringList{u"أحمد علي"_qs, u"زينب علي"_qs, u"علي"_qs, u"علي حسن"_qs,
                                                      u"عليا"_qs};
        QTest::newRow("hamza in the stored name") << u"احمد"_qs << QStringList{u"أحمد علي"_qs};
        QTest::newRow("two words") << u"علي زينب"_qs << QStringList{u"زينب علي"_qs};
        // Found in the phone 0770-123-4567, the only one stored.
        QTest::newRow("phone digits") << u"123"_qs << QStringList{u"حسن"_qs};
        QTest::newRow("phone in Arabic-Indic digits") << u"١٢٣"_qs << QStringList{u"حسن"_qs};
        QTest::newRow("card code") << u"900"_qs << QStringList{u"زينب علي"_qs};
        // The letter C makes this a name query, so the card code C-900 is not found even though it
        // contains the typed text.
        QTest::newRow("letters do not search phones") << u"C-9"_qs << QStringList{};
    }

    void storeSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Added in an order that differs from the expected one, so results left in insertion order
        // would fail.
        addStudent(u"زينب علي"_qs, QString(), u"C-900"_qs);
        addStudent(u"عليا"_qs);
        addStudent(u"علي حسن"_qs);
        addStudent(u"أحمد علي"_qs);
        addStudent(u"علي"_qs);
        addStudent(u"حسن"_qs, u"0770-123-4567"_qs);
        QCOMPARE(names(store().getStudents(query, u"search"_qs)), expected);
        // Pages of two must join up to the same list; the five hits for علي need three pages. The
        // callback receives the offset first, while getStudents() takes the limit first.
        QCOMPARE(
            names(test::readInPages(
                2, [&](int offset, int limit) { return store().getStudents(query, u"search"_qs, {}, limit, offset); })),
            expected);
        QCOMPARE(store().countStudents(query, u"search"_qs), expected.size());
        // The id search has to agree with the list in both content and order.
        QCOMPARE(namesOf(store().findStudentIds(query)), expected);
    }

    // Both names fold to a match for ابراهيم, so only the graduate flag can keep the second
    // student out. An empty query lists the graduates without filtering by name.
    void graduatesOnly()
    {
        addStudent(u"إبراهيم خليل"_qs, QString(), u"null"_qs, 1);
        addStudent(u"ابراهيم علي"_qs);
        QCOMPARE(names(store().Student_Graduating(u"ابراهيم"_qs)), QStringList{u"إبراهيم خليل"_qs});
        QCOMPARE(names(store().Student_Graduating(QString())), QStringList{u"إبراهيم خليل"_qs});
    }

    // The program's own writes, a write through another connection and a new connection all show
    // up in the next search.
    void writesShowUpInTheNextSearch()
    {
        addStudent(u"فاطمة"_qs);
        QCOMPARE(store().countStudents(u"فاطمه"_qs, u"search"_qs), 1);

        addStudent(u"فاطمة الزهراء"_qs);
        QCOMPARE(store().countStudents(u"فاطمه"_qs, u"search"_qs), 2);
        // Both words are needed here: فاطمه alone would also match the first student, and the
        // wrong one could be renamed.
        const qint64 id = store().findStudentIds(u"فاطمه الزهراء"_qs).value(0);
        QVERIFY(store().updateStudent(id, u"زهراء"_qs, 2, u"A"_qs, u"صباحي"_qs, QString(), QString(), QString(),
                                      u"أنثى"_qs, u"null"_qs, 0, 0, u"null"_qs, 0, u"null"_qs, 0, u"null"_qs, 1));
        // The renamed student no longer matches, which leaves the first فاطمة. An index still
        // holding the old name would count two.
        QCOMPARE(store().countStudents(u"فاطمه"_qs, u"search"_qs), 1);
        store().deleteStudent(id);
        QCOMPARE(store().countStudents(u"زهراء"_qs, u"search"_qs), 0);

        {
            // The block closes this connection before the store searches again. The row is written
            // without going through the store's own methods, so the index has to learn of it from
            // the database.
            SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("INSERT INTO student (fullname, class, study, gender) VALUES ('فاطمة علي', 2, 'صباحي', 'أنثى')");
        }
        QCOMPARE(store().countStudents(u"فاطمه"_qs, u"search"_qs), 2);

        // A new connection whose data_version may well equal the old one's.
        store().close();
        {
            SQLite::Database other(m_docs->databaseFile().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("UPDATE student SET fullname = 'مريم' WHERE fullname = 'فاطمة علي'");
        }
        // One فاطمة is left, the first student, because the other was renamed while the store was
        // closed. An index kept from before the close would answer 2 here and 0 for مريم.
        QCOMPARE(store().countStudents(u"فاطمه"_qs, u"search"_qs), 1);
        QCOMPARE(store().countStudents(u"مريم"_qs, u"search"_qs), 1);
    }

    // Read off the window's thread: the index read is taken at the next search, and a student
    // written meanwhile is read again.
    void preparedIndexIsTakenAndReadAgainAfterAWrite()
    {
        addStudent(u"علي"_qs);
        SQLite::Database &db = store().database();
        const std::string file = m_docs->databaseFile().toStdString();
        StudentSearchIndex index;
        index.prepare(db, file);
        // A second prepare() before the first is taken must not cost another rebuild: after the
        // refresh the count is 1.
        index.prepare(db, file);
        index.refresh(db);
        QCOMPARE(index.rebuilds(), 1);
        // Preparing again with no write in between leaves the index current, so the refresh adds
        // no rebuild.
        index.prepare(db, file);
        index.refresh(db);
        QCOMPARE(index.rebuilds(), 1);

        index.prepare(db, file);
        // Written after prepare() was called, so the prepared read may or may not include this
        // student. The checks therefore ask only that both students are found, not how many
        // rebuilds that took.
        addStudent(u"حسن"_qs);
        index.refresh(db);
        QCOMPARE(index.find(u"حسن"_qs).size(), 1);
        QCOMPARE(index.find(u"علي"_qs).size(), 1);
    }

    // Nothing of the search is in the file, and writes elsewhere do not rebuild the index.
    void indexStaysOutOfTheFileAndRebuildsOnlyWhenNeeded()
    {
        addStudent(u"علي"_qs);
        SQLite::Database &db = store().database();
        // The test's own index, so rebuilds() counts just the refreshes made here.
        StudentSearchIndex index;
        index.refresh(db);
        index.refresh(db);
        QCOMPARE(index.rebuilds(), 1);
        // A write on the same connection to another table: the index must tell it apart from a
        // write to students, and the count stays at 1.
        db.exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        index.refresh(db);
        QCOMPARE(index.rebuilds(), 1);
        addStudent(u"حسن"_qs);
        index.refresh(db);
        QCOMPARE(index.rebuilds(), 2);
        QCOMPARE(index.find(u"حسن"_qs).size(), 1);
        // sqlite_master lists tables, indexes, triggers and views, so none of these may have
        // "search" in its name.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%search%'"), 0);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNameSearch)
#include "tst_name_search.moc"
