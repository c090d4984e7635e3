/*
 * Fills in and saves the institute's settings form as a user would, then compares three places
 * that have to agree: the form itself, the row in the setting table and the copy in AppSettings.
 * Opened builds the form in a shown window, fill() and save() work it, and storedRow() and
 * storedLogo() read back what reached the database. A spy on the home provider tells whether a
 * save was announced to the rest of the program. Closing and reopening the form within one test
 * shows what survives it, and scripted file dialogs supply the picture.
 */
#include "TestSupport.h"
#include "common/MessagePopup.h"
#include "common/Seams.h"
#include "db/DatabaseManager.h"
#include "settings/AppSettings.h"
#include "shell/HomeScreen.h"
#include "shell/InfoApp.h"
#include "state/Home_Provider.h"
#include "state/Providers.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QtTest>

using namespace calvetra;

namespace {

// Each name is the object name of a line edit and, with "Error" added, of its message label. The
// order matters as well: sampleValues() and the field numbers of the empty-field test go by
// position here.
const QStringList kKeys = {"titleApp", "subTitleApp", "descriptionApp", "theYear", "theAddress", "thePhone"};

// One value for each entry of kKeys, in the same order. Only the title can be changed by the
// caller, since that is what tells one save from another.
QStringList sampleValues(const QString &title = QStringLiteral("معهد النور"))
{
    return {title,
            QStringLiteral("NUR"),
            QStringLiteral("معهد لغات"),
            QStringLiteral("2025-2026"),
            QStringLiteral("بغداد - الكرادة"),
            QStringLiteral("07700000000")};
}

// Expects at least as many values as kKeys has entries. The texts are set directly, without key
// presses.
void fill(InfoApp &screen, const QStringList &values)
{
    for (int i = 0; i < kKeys.size(); ++i)
        screen.findChild<QLineEdit *>(kKeys.at(i))->setText(values.at(i));
}

QStringList shownValues(InfoApp &screen)
{
    QStringList values;
    for (const QString &key : kKeys)
        values << screen.findChild<QLineEdit *>(key)->text();
    return values;
}

// Sends a real mouse click to the middle of the widget, so it also works for areas that are not
// buttons. A failed check returns only from this helper: the test is marked as failed, but the
// caller's next lines still run.
void click(QWidget *widget)
{
    QVERIFY2(widget, "widget not found");
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void save(InfoApp &screen)
{
    click(screen.findChild<QWidget *>(QStringLiteral("saveButton")));
}

QString lastMessage()
{
    return MessagePopup::current() ? MessagePopup::current()->text() : QString();
}

// An empty Row stands for an empty table, so the values read from it are empty too.
Row storedRow()
{
    return DatabaseManager::instance().getFirstSetting().value_or(Row());
}

// The logo is stored as Base64 text; decoding it lets tests compare it with the bytes of a picture
// file.
QByteArray storedLogo()
{
    return QByteArray::fromBase64(storedRow().value(QStringLiteral("logoApp")).toString().toLatin1());
}

// Returns the bytes of the file rather than the image, because the form shows and stores the
// chosen file's content unchanged.
QByteArray writePicture(const QString &file, const QColor &color)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(color);
    image.save(file, "PNG");
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

// The screen as it is opened: shown inside its own window, so messages have somewhere to go.
struct Opened
{
    QWidget window;
    InfoApp *screen;

    Opened()
        : screen(new InfoApp(&window))
    {
        window.resize(700, 900);
        screen->resize(window.size());
        window.show();
    }
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:

    void init()
    {
        // These settings are static and outlive a test, so they are reset both before and after
        // it.
        AppSettings::reset();
        m_docs = std::make_unique<test::TestDocuments>();
    }

    void cleanup()
    {
        // The scripts capture local variables of their test by reference and must not outlive it.
        FileDialogs::setScript({});
        m_docs.reset();
        AppSettings::reset();
    }

    // Follows one row through first save, change, restart, save without a picture and wipe. Each
    // step builds on the state left by the one before, so their order cannot be changed.
    void savedReloadedAndSavedAgain()
    {
        QSignalSpy changed(&providers::home(), &Home_Provider::changed);
        {
            Opened first;
            QVERIFY(first.screen->shownPicture().isEmpty()); // the grey placeholder
            QCOMPARE(shownValues(*first.screen), QStringList(6, QString()));
            fill(*first.screen, sampleValues());
            save(*first.screen);
            QCOMPARE(lastMessage(), QStringLiteral("تم الحفظ بنجاح"));
            QCOMPARE(first.screen->shownPicture(), AppSettings::defaultLogo());
        }
        // A save replaces the one row instead of adding another; the same count is checked after
        // the later saves.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 1);
        QCOMPARE(storedRow().value("id").toLongLong(), 1);
        QCOMPARE(storedRow().value("titleApp").toString(), QStringLiteral("معهد النور"));
        QCOMPARE(storedLogo(), AppSettings::defaultLogo()); // a first save without a picture
        QVERIFY(AppSettings::current().present);
        QCOMPARE(AppSettings::current().theAddress, QStringLiteral("بغداد - الكرادة"));
        QCOMPARE(changed.count(), 1);

        // Reopened: the saved texts and logo; a new picture and a new name replace the row.
        const QByteArray picture = writePicture(m_docs->filePath("logo.png"), Qt::red);
        QString openedIn;
        // Answers only a request for an image. Any other kind of dialog gets an empty path, which
        // counts as cancelled. The starting folder is kept for the check below.
        FileDialogs::setScript([&](FileDialogs::Kind kind, const QString &, const QString &where) {
            openedIn = where;
            return kind == FileDialogs::Kind::Image ? m_docs->filePath("logo.png") : QString();
        });
        {
            Opened second;
            QCOMPARE(shownValues(*second.screen), sampleValues());
            QCOMPARE(second.screen->shownPicture(), AppSettings::defaultLogo());
            click(second.screen->findChild<QWidget *>(QStringLiteral("pictureArea")));
            QCOMPARE(second.screen->shownPicture(), picture);
            QCOMPARE(openedIn, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
            second.screen->findChild<QLineEdit *>("titleApp")->setText(QStringLiteral("معهد الفجر"));
            save(*second.screen);
            QCOMPARE(lastMessage(), QStringLiteral("تم الحفظ بنجاح"));
        }
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 1);
        QCOMPARE(storedLogo(), picture);

        // A new process: the home screen loads the row into memory.
        AppSettings::reset();
        DatabaseManager::instance().close();
        {
            // Building the home screen is enough to load the row. The values are checked after it
            // is gone, as they live in AppSettings and not in the screen.
            HomeScreen home;
        }
        QVERIFY(AppSettings::current().present);
        QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد الفجر"));
        QCOMPARE(AppSettings::current().logoApp, picture);

        // Saving again without choosing a picture keeps the stored logo.
        FileDialogs::setScript({});
        {
            Opened third;
            save(*third.screen);
            QCOMPARE(lastMessage(), QStringLiteral("تم الحفظ بنجاح"));
        }
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 1);
        QCOMPARE(storedLogo(), picture);

        // After a wipe the screen starts empty although the old values are still in memory.
        AppSettings::clearPresent();
        // Opened only after the flag is cleared, because the form takes its texts when it is
        // opened.
        Opened afterWipe;
        QCOMPARE(shownValues(*afterWipe.screen), QStringList(6, QString()));
        QVERIFY(afterWipe.screen->shownPicture().isEmpty());
    }

    // With an empty table the defaults stay, the settings do not count as present, and no change
    // is announced.
    void homeScreenWithoutRowKeepsDefaults()
    {
        QSignalSpy changed(&providers::home(), &Home_Provider::changed);
        HomeScreen home;
        QVERIFY(!AppSettings::current().present);
        QCOMPARE(AppSettings::current().logoApp, AppSettings::defaultLogo());
        QCOMPARE(changed.count(), 0);
    }

    // The number is the field's position in kKeys. One field is left blank per row, so a message
    // under the wrong field is noticed.
    void emptyFieldShowsItsMessage_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("titleApp") << 0 << "ادخل عنوان المعهد رجاءاً";
        QTest::newRow("subTitleApp") << 1 << "ادخل رمز المعهد رجاءاً";
        QTest::newRow("descriptionApp") << 2 << "ادخل الوصف رجاءاً";
        QTest::newRow("theYear") << 3 << "السنة الدراسية";
        QTest::newRow("theAddress") << 4 << "العنوان";
        QTest::newRow("thePhone") << 5 << "رقم الهاتف";
    }

    void emptyFieldShowsItsMessage()
    {
        QFETCH(int, field);
        QFETCH(QString, message);
        Opened opened;
        QStringList values = sampleValues();
        // Spaces alone count as empty.
        values[field] = QStringLiteral("   ");
        fill(*opened.screen, values);
        save(*opened.screen);

        for (int i = 0; i < kKeys.size(); ++i) {
            auto *error = opened.screen->findChild<QLabel *>(kKeys.at(i) + QStringLiteral("Error"));
            // isVisible() is true only when the window is shown too, which Opened takes care of.
            // Exactly one of the six labels may be visible.
            QCOMPARE(error->isVisible(), i == field);
            if (i == field) {
                QCOMPARE(error->text(), message);
                // Under its own field.
                auto *edit = opened.screen->findChild<QLineEdit *>(kKeys.at(i));
                // Both positions are mapped to the form, since label and edit may have different
                // parents and their own y values could not be compared.
                QVERIFY(error->mapTo(opened.screen, QPoint()).y() > edit->mapTo(opened.screen, QPoint()).y());
            }
        }
        // One blank field stops the whole save: neither the table nor the memory changes.
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 0);
        QVERIFY(!AppSettings::current().present);

        // Filled in, the message goes and the save goes through.
        opened.screen->findChild<QLineEdit *>(kKeys.at(field))->setText(QStringLiteral("x"));
        save(*opened.screen);
        QVERIFY(!opened.screen->findChild<QLabel *>(kKeys.at(field) + QStringLiteral("Error"))->isVisible());
        QCOMPARE(test::scalar("SELECT COUNT(*) FROM setting"), 1);
    }

    // The file is named .png but holds plain text, so the refusal has to come from its content and
    // not from its name.
    void fileThatIsNoPictureIsRefused()
    {
        QFile text(m_docs->filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        QString answer = text.fileName();
        // Captures the path by reference, so clearing answer further down turns the same script
        // into a cancelled dialog.
        FileDialogs::setScript([&](FileDialogs::Kind, const QString &, const QString &) { return answer; });

        Opened opened;
        click(opened.screen->findChild<QWidget *>(QStringLiteral("pictureArea")));
        QCOMPARE(lastMessage(), QStringLiteral("الملف المختار ليس صورة"));
        QVERIFY(opened.screen->shownPicture().isEmpty());

        answer.clear(); // cancelling changes nothing either
        click(opened.screen->findChild<QWidget *>(QStringLiteral("pictureArea")));
        QVERIFY(opened.screen->shownPicture().isEmpty());

        fill(*opened.screen, sampleValues());
        save(*opened.screen);
        QCOMPARE(lastMessage(), QStringLiteral("تم الحفظ بنجاح"));
        // Neither the refused file nor the cancelled dialog left a picture behind, so the save
        // falls back to the default logo.
        QCOMPARE(storedLogo(), AppSettings::defaultLogo());
    }

    // Saves once with success, then makes the database refuse the next insert. The old title must
    // remain both in memory and in the table, so memory may change only after the row is written.
    void failedSaveSaysSoAndKeepsTheSettings()
    {
        Opened opened;
        fill(*opened.screen, sampleValues(QStringLiteral("معهد الأول")));
        save(*opened.screen);
        QCOMPARE(lastMessage(), QStringLiteral("تم الحفظ بنجاح"));

        // Aborts each insert into the table, which makes the save fail inside the database and not
        // at the form's own checks.
        test::exec("CREATE TRIGGER refuse BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Created after the successful save, so it counts only what the failing one sends.
        QSignalSpy changed(&providers::home(), &Home_Provider::changed);
        // Must be registered before the save. It also makes the message a requirement: the test
        // fails if no debug output starts with this text. What follows the colon is left open.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^خطأ في حفظ الإعدادات: ")));
        opened.screen->findChild<QLineEdit *>("titleApp")->setText(QStringLiteral("معهد ثان"));
        save(*opened.screen);

        QCOMPARE(lastMessage(), QStringLiteral("لم يتم حفظ بنجاح"));
        QCOMPARE(AppSettings::current().titleApp, QStringLiteral("معهد الأول"));
        QCOMPARE(storedRow().value("titleApp").toString(), QStringLiteral("معهد الأول"));
        QCOMPARE(changed.count(), 0);
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
