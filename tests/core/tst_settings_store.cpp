/*
 * Checks the path of the institute's settings from a JSON record through saveSettings() into the
 * database, and from there through reloadInstituteSettings() into AppSettings. The cases cover a
 * database without a row, a first and a second save, records with missing keys and saves that
 * fail. AppSettings is shared by the whole process, so it is reset before and after each test,
 * while the database comes new with each TestDocuments. After a failed save both the stored row,
 * where its table still exists, and the settings in memory must be the earlier ones.
 */
#include "TestSupport.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "settings/reloadInstituteSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace calvetra;

namespace {

// The length is given explicitly and counts the byte 0x89 plus 14 characters. That first byte is
// not valid UTF-8 on its own, so the logo cannot stand in JSON text as it is and travels as
// base64.
const QByteArray kLogo("\x89PNG logo bytes", 15);

// Fills all eight keys of a record; only the title varies, which is how the tests tell one save
// from another.
QString recordJson(const QString &title)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"infoApp", 1},
                                                       {"titleApp", title},
                                                       {"subTitleApp", "IMD"},
                                                       {"descriptionApp", "معهد لغات"},
                                                       {"theYear", "2024-2025"},
                                                       {"theAddress", "بغداد"},
                                                       {"thePhone", "07700000000"},
                                                       {"logoApp", QString::fromLatin1(kLogo.toBase64())}})
                                 .toJson());
}

// Without a row this gives an empty one, so a check on its values fails normally instead of
// dereferencing an empty optional.
Row storedRow()
{
    const std::optional<Row> row = DatabaseManager::instance().getFirstSetting();
    return row.value_or(Row());
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        AppSettings::reset();
        m_docs = std::make_unique<test::TestDocuments>();
    }

    void cleanup()
    {
        m_docs.reset();
        AppSettings::reset();
    }

    void noRowChangesNothing()
    {
        QVERIFY(!DatabaseManager::instance().getFirstSetting());
        // With nothing stored the reload reports false and leaves the settings as reset() made
        // them, marked as not present and with the default logo.
        QVERIFY(!reloadInstituteSettings());
        QVERIFY(!AppSettings::current().present);
        QCOMPARE(AppSettings::current().logoApp, AppSettings::defaultLogo());
    }

    void firstSaveInsertsRowOne()
    {
        const std::optional<Row> written = DatabaseManager::instance().saveSettings(recordJson("معهد الفرات"));
        QVERIFY(written);
        // The eight keys of the record plus the id, which the JSON does not contain.
        QCOMPARE(written->size(), 9);
        QCOMPARE(written->value("id").toLongLong(), 1);
        // Sent as the JSON number 1 and read back as the text "1".
        QCOMPARE(written->value("infoApp").toString(), QStringLiteral("1"));
        QCOMPARE(written->value("titleApp").toString(), QStringLiteral("معهد الفرات"));

        const Row row = storedRow();
        QCOMPARE(row.value("id").toLongLong(), 1);
        QCOMPARE(row.value("theYear").toString(), QStringLiteral("2024-2025"));

        QVERIFY(reloadInstituteSettings());
        const InstituteSettings &s = AppSettings::current();
        QVERIFY(s.present);
        QCOMPARE(s.titleApp, QStringLiteral("معهد الفرات"));
        QCOMPARE(s.subTitleApp, QStringLiteral("IMD"));
        QCOMPARE(s.descriptionApp, QStringLiteral("معهد لغات"));
        QCOMPARE(s.theAddress, QStringLiteral("بغداد"));
        QCOMPARE(s.thePhone, QStringLiteral("07700000000"));
        // The record carried base64, so equality with the raw bytes shows that the logo was
        // decoded on the way.
        QCOMPARE(s.logoApp, kLogo);
    }

    void secondSaveReplaces()
    {
        DatabaseManager &db = DatabaseManager::instance();
        QVERIFY(db.saveSettings(recordJson("الأول")));
        QVERIFY(db.saveSettings(recordJson("الثاني")));
        // The second save takes over row 1. A second row would leave getFirstSetting() with a
        // choice between old and new.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 1);
        QCOMPARE(storedRow().value("id").toLongLong(), 1);
        QCOMPARE(storedRow().value("titleApp").toString(), QStringLiteral("الثاني"));
    }

    void missingKeys_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("infoApp");
        QTest::addColumn<QString>("titleApp");
        QTest::addColumn<QString>("thePhone");
        // A missing infoApp becomes "1", while other missing keys become empty text.
        QTest::newRow("only a title") << R"({"titleApp": "معهد"})"
                                      << "1"
                                      << "معهد"
                                      << "";
        QTest::newRow("empty record") << "{}"
                                      << "1"
                                      << ""
                                      << "";
        // An explicit JSON null counts as a missing key, so infoApp is "1" here as well.
        QTest::newRow("null values") << R"({"infoApp": null, "titleApp": null, "thePhone": ""})"
                                     << "1"
                                     << ""
                                     << "";
        // Zero is a value and not an absence, so it stays "0" and does not turn into the default.
        // The phone given as a number must become its plain digits, with no exponent.
        QTest::newRow("numbers") << R"({"infoApp": 0, "thePhone": 7701234567})"
                                 << "0"
                                 << ""
                                 << "7701234567";
    }

    void missingKeys()
    {
        QFETCH(QString, json);
        QFETCH(QString, infoApp);
        QFETCH(QString, titleApp);
        QFETCH(QString, thePhone);
        const std::optional<Row> written = DatabaseManager::instance().saveSettings(json);
        QVERIFY(written);
        QCOMPARE(written->value("infoApp").toString(), infoApp);
        QCOMPARE(written->value("titleApp").toString(), titleApp);
        QCOMPARE(written->value("thePhone").toString(), thePhone);

        const Row row = storedRow();
        QCOMPARE(row.value("infoApp").toString(), infoApp);
        // Missing keys are stored as empty text and never as NULL, and the returned row has to
        // agree with the stored one. infoApp and thePhone are left out because they have checks of
        // their own beside the loop.
        for (const char *key : {"titleApp", "subTitleApp", "descriptionApp", "logoApp", "theYear", "theAddress"}) {
            QVERIFY2(!row.value(key).isNull(), key);
            QCOMPARE(row.value(key).toString(), written->value(key).toString());
        }
        QCOMPARE(row.value("thePhone").toString(), thePhone);
    }

    void failedSaveKeepsEverything_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("dropTable");
        QTest::addColumn<QString>("logged"); // pattern of the debug line
        QTest::newRow("not an object") << "[1, 2]" << false
                                       << "^خطأ في حفظ الإعدادات: the settings record is not a JSON object$";
        // The reason comes from the JSON parser, so the pattern accepts any text after the prefix.
        QTest::newRow("broken text") << R"({"titleApp": )" << false << "^خطأ في حفظ الإعدادات: .+$";
        QTest::newRow("table dropped") << recordJson("جديد") << true
                                       << "^خطأ في حفظ الإعدادات: no such table: setting$";
    }

    void failedSaveKeepsEverything()
    {
        QFETCH(QString, json);
        QFETCH(bool, dropTable);
        QFETCH(QString, logged);
        DatabaseManager &db = DatabaseManager::instance();
        // A good save and a reload come first, so that there is something to lose when the next
        // save fails.
        QVERIFY(db.saveSettings(recordJson("القديم")));
        QVERIFY(reloadInstituteSettings());
        if (dropTable)
            test::exec("DROP TABLE setting");

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(logged));
        QVERIFY(!db.saveSettings(json));

        // What the settings screen does next: read back and refresh.
        QCOMPARE(reloadInstituteSettings(), !dropTable);
        QVERIFY(AppSettings::current().present);
        QCOMPARE(AppSettings::current().titleApp, QStringLiteral("القديم"));
        QCOMPARE(AppSettings::current().logoApp, kLogo);
        // After the drop there is no table left to read a row from.
        if (!dropTable)
            QCOMPARE(storedRow().value("titleApp").toString(), QStringLiteral("القديم"));
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
