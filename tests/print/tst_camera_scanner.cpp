/*
 * Feeds drawn pictures to CameraScannerPage in place of a camera and watches its codeScanned and
 * closed signals. A frame's result arrives later through the event loop, so the tests wait for
 * signals that must come and pause a moment before they check that none came. Together they hold
 * the page to one code at most, and to none once the user has left.
 */
#include "common/CameraScannerPage.h"
#include "print/QrCode.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {
// A camera-sized picture with the code somewhere off centre on a grey desk.
QImage cameraFrame(const QString &text)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(90, 90, 90));
    // Empty text leaves the bare grey desk, a frame with no code to find.
    if (!text.isEmpty()) {
        QPainter painter(&frame);
        painter.drawImage(QPoint(200, 90), QrCode::encode(text).toImage(6));
    }
    return frame;
}
} // namespace

class TestCameraScanner : public QObject
{
    Q_OBJECT

private slots:

    // Qt Test fails a test when a message it was told to ignore never arrives, so every test here
    // must make the page log its permission line.
    void init() { QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Permission is ")); }

    void opensWithItsTitleAndSaysWhenThereIsNoCamera()
    {
        CameraScannerPage page;
        QCOMPARE(page.findChild<QLabel *>("title")->text(), QStringLiteral("وجه الباركود باتجاه الكاميرا"));
        if (page.hasCamera())
            QSKIP("this computer has a camera");
        QCOMPARE(page.statusText(), QStringLiteral("لا توجد كاميرا متصلة بهذا الحاسوب"));
    }

    void handsBackTheFirstCodeOnce()
    {
        CameraScannerPage page;
        QSignalSpy scanned(&page, &CameraScannerPage::codeScanned);
        QSignalSpy closed(&page, &CameraScannerPage::closed);

        page.feedFrame(cameraFrame("1042")); // read at once
        page.feedFrame(cameraFrame("2077")); // waits its turn, then comes too late
        QTRY_COMPARE(scanned.size(), 1);
        QCOMPARE(scanned.at(0).at(0).toString(), QStringLiteral("1042"));
        QCOMPARE(closed.size(), 1);

        page.feedFrame(cameraFrame("3000"));
        // A signal that must not come cannot be waited for, so a late frame gets 300 ms to show
        // itself.
        QTest::qWait(300);
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(closed.size(), 1);
    }

    void framesWithoutCodeAreSkipped()
    {
        CameraScannerPage page;
        QSignalSpy scanned(&page, &CameraScannerPage::codeScanned);
        page.feedFrame(cameraFrame(QString()));
        // The blank frame before it must give no signal, not even one with empty text, so the only
        // result is this one, space included.
        page.feedFrame(cameraFrame("pay 9"));
        QTRY_COMPARE(scanned.size(), 1);
        QCOMPARE(scanned.at(0).at(0).toString(), QStringLiteral("pay 9"));
    }

    void backArrowReturnsNothing()
    {
        CameraScannerPage page;
        QSignalSpy scanned(&page, &CameraScannerPage::codeScanned);
        QSignalSpy closed(&page, &CameraScannerPage::closed);

        page.feedFrame(cameraFrame("555")); // being read when the user leaves
        QTest::mouseClick(page.findChild<QToolButton *>("backButton"), Qt::LeftButton);
        // Checked without waiting: closed must be sent during the click itself.
        QCOMPARE(closed.size(), 1);
        page.feedFrame(cameraFrame("556"));
        QTest::qWait(300);
        QCOMPARE(scanned.size(), 0);
        QCOMPARE(closed.size(), 1);
    }

    void closingWhileReadingIsSafe()
    {
        // Nothing is compared here; the test passes when deleting the page with a frame just
        // handed in does not crash.
        auto *page = new CameraScannerPage;
        page->feedFrame(cameraFrame("777"));
        delete page;
    }
};

QTEST_MAIN(TestCameraScanner)
#include "tst_camera_scanner.moc"
