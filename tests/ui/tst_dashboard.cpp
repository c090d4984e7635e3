/*
 * Drives the dashboard page on a test database with the clock fixed at 15 January 2025, and checks
 * the tiles, earnings rows, bars and degree pies that come out. The figures are computed in the
 * background, so the page tests show the page and then let the event loop run until loading ends
 * before they read a value. The pie tests need no page: they render degreePie() to an image and
 * read its pixels back through the helpers at the top. init() and cleanup() give every test its
 * own documents and clock, so rows written by one test do not reach the next.
 */
#include "TestSupport.h"
#include "common/CardList.h"
#include "dashboard/ChartWidget.h"
#include "dashboard/ClipRRectBuilder.h"
#include "dashboard/Dashboard.h"
#include "dashboard/DegreePie.h"
#include "dashboard/EarningsBars.h"
#include "dashboard/TeacherEarnings.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "payments/Till.h"
#include "shell/Theme.h"
#include "store/DashboardState.h"

#include <QAbstractItemModelTester>
#include <QThreadPool>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

// The values come out in tiles() order, so expected lists match by position and a reordered tile
// breaks them. Each value goes through test::shownText, so the expected text must be written in
// the form that helper returns.
QStringList tileValues(const Dashboard &page)
{
    QStringList values;
    for (const ClipRRectBuilder *tile : page.totals()->tiles())
        values << test::shownText(tile->value());
    return values;
}

// The pie's disc in a degree picture: the first run of rows, from the top, holding anything drawn.
QRect discIn(const QImage &image)
{
    // Starts null: uniting a null rectangle with another gives the other one, so the first drawn
    // row sets the disc and later rows widen it.
    QRect disc;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Any opacity above zero counts as drawn, so the soft edge of the disc belongs to it.
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            right = x;
            if (left < 0)
                left = x;
        }
        // Empty rows above the disc are passed over, and the first empty row below it ends the
        // scan. This needs at least one fully transparent row between disc and legend, otherwise
        // the legend would be joined to the disc.
        if (left < 0 && !disc.isNull())
            break;
        if (left >= 0)
            disc |= QRect(left, y, right - left + 1, 1);
    }
    return disc;
}

// The colour inside the disc at `degrees` clockwise from the top, half way out.
QColor colourAt(const QImage &image, const QRect &disc, double degrees)
{
    // Angles start at the top and run clockwise, so the sine moves x and the cosine is subtracted
    // from y, which grows downwards. At 90 degrees the point lies straight to the right of the
    // centre.
    const double radians = qDegreesToRadians(degrees);
    // A quarter of the width is half the radius: a disc 160 pixels wide is read 40 pixels from its
    // centre, clear of both the outer edge and the point where the slices meet.
    const double radius = disc.width() / 4.0;
    return image.pixelColor(qRound(disc.center().x() + std::sin(radians) * radius),
                            qRound(disc.center().y() - std::cos(radians) * radius));
}

// The match is exact, so pixels blended at an edge do not count. The area must lie inside the
// image; an empty one gives false, because bottom() is then less than top().
bool holds(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The mean x of the pixels of one colour in the picture.
double meanX(const QImage &image, const QRect &area, const QColor &colour)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) {
                sum += x;
                ++count;
            }
    // -1 cannot be a real mean, since x starts at 0 in the areas used here, so callers can test
    // for >= 0 to learn whether the colour was found.
    return count ? sum / count : -1;
}

} // namespace

class TestDashboardPage : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase() { Theme::apply(*qApp); }

    // The order matters: the documents and the fixed clock are in place before database() is
    // called, so the database is opened under test conditions.
    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        // A fixed date keeps figures such as today's attendance and monthly earnings the same on
        // whatever day the tests run.
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        DatabaseManager::instance().database();
    }

    void cleanup()
    {
        // Jobs of the page may still be running in the pool; they must end before the clock and
        // the documents they may use are taken away. The clock goes first, the reverse of init().
        QThreadPool::globalInstance()->waitForDone();
        m_clock.reset();
        m_docs.reset();
    }

    void emptyFileShowsZeroes()
    {
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        // QTRY_VERIFY keeps the event loop running while it polls, which lets the background
        // answer reach the page. A plain QVERIFY would look too early.
        QTRY_VERIFY(!page.isLoading());
        // All nine tiles show a bare "0", the money tiles included: with no payments there is no
        // currency to name.
        QCOMPARE(tileValues(page), QStringList(9, QStringLiteral("0")));
        QCOMPARE(page.teacherEarnings()->list()->model()->rowCount(), 0);
        QCOMPARE(page.charts()->degreeList()->model()->rowCount(), 0);
        // With no earnings the bar chart is hidden, and with no degrees either the whole chart
        // column shrinks to height 0.
        QVERIFY(page.charts()->barChart()->isHidden());
        QCOMPARE(page.charts()->height(), 0);
        QCOMPARE(page.layoutDirection(), Qt::RightToLeft);
    }

    void showsFiguresEarningsAndDegrees()
    {
        test::fillDashboardInstitute();
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        // The testers are attached once the models are filled and fail the test if a model breaks
        // the item model rules.
        QAbstractItemModelTester earningsTester(page.teacherEarnings()->list()->model());
        QAbstractItemModelTester degreesTester(page.charts()->degreeList()->model());

        // Students, attendance today, teachers, money, free, owed (2 × 50000 − 30000), cycles,
        // subscriptions, expenses.
        QCOMPARE(tileValues(page),
                 (QStringList{"3", "1", "2", "50,000 د.ع · 40 $", "1", "70,000 د.ع", "3", "2", "1,250"}));

        // سامي in two currencies gives two rows, each with its own bar.
        QCOMPARE(page.earnings().size(), 3);
        QCOMPARE(page.teacherEarnings()->list()->model()->rowCount(), 3);
        // The dollar row is found by its currency, so the test does not depend on the order of the
        // earnings rows. With no such row it stays empty and the comparison of lines fails.
        Row dollar;
        for (const Row &row : page.earnings())
            if (row.value(QStringLiteral("currency")).toString() == QLatin1String("$"))
                dollar = row;
        QStringList lines = TeacherEarnings::lines(dollar);
        for (QString &line : lines)
            line = test::shownText(line);
        // The institute's share is 40 × 20 / 100 = 8 dollars. Total, month and year are all 40
        // here, so the two share lines agree as well.
        QCOMPARE(
            lines,
            (QStringList{QStringLiteral("الاستاذ: سامي - فيزياء"), QStringLiteral("الارباح الكلية: 40 $"),
                         QStringLiteral("الارباح الشهرية: 40 $"), QStringLiteral("نسبة المعهد الشهرية (20%): 8 $"),
                         QStringLiteral("الارباح السنوية: 40 $"), QStringLiteral("نسبة المعهد الكلية (20%): 8 $")}));
        QVERIFY(page.charts()->barChart()->isVisibleTo(&page));
        // One bar for each earnings row, so the teacher paid in two currencies has two bars.
        QCOMPARE(page.charts()->barChart()->count(), 3);

        // The student reached on both phones counts once: 1 sent, 2 not sent of the level's 3.
        QCOMPARE(page.charts()->degreeList()->model()->rowCount(), 1);
        QCOMPARE(ChartWidget::degreeLines(page.degrees().first()),
                 (QStringList{QStringLiteral("درجة: الشهر الاول"), QStringLiteral("الحالة: غير مكتملة"),
                              QStringLiteral("عدد الطلاب الذين تم إرسال درجاتهم: 1"),
                              QStringLiteral("عدد الطلاب الذين لم يتم إرسال درجاتهم: 2")}));
    }

    // Money that spans cycles is given per currency wherever it is shown, never added across them.
    void moneyIsGivenPerCurrency_data()
    {
        // Either the object name of a tile, looked up as it stands, or one of the words
        // "dollarEarnings" and "till", which the test handles in branches of their own.
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("money taken in") << "moneyTile" << "50,000 د.ع · 40 $";
        QTest::newRow("money owed") << "owedTile" << "70,000 د.ع · 60 $";
        QTest::newRow("a teacher's dollars") << "dollarEarnings" << "الارباح الكلية: 40 $";
        QTest::newRow("the till") << "till" << "العدد: 3 — المجموع: 50,000 د.ع · 40 $";
    }

    void moneyIsGivenPerCurrency()
    {
        QFETCH(QString, figure);
        QFETCH(QString, shown);
        // The subscription added below is in the dollar cycle, so only the dollar part of the debt
        // changes: the dinar part stays at 70,000 and 60 $ appears beside it.
        test::fillDashboardInstitute();
        // A subscriber of the dollar cycle still owes 100 − 40.
        test::exec("INSERT INTO subscribe (student, cycles) VALUES (2, 2)");
        QString text;
        if (figure == QLatin1String("till")) {
            Till till;
            // The range is given outright and ends on the fixed day. The count of 3 covers
            // payments in both currencies, while the sum stays split.
            till.showDays(QDate(2024, 12, 1), QDate(2025, 1, 15));
            text = till.findChild<QLabel *>(QStringLiteral("totalsLabel"))->text();
        } else {
            Dashboard page;
            page.resize(1200, 800);
            page.show();
            QTRY_VERIFY(!page.isLoading());
            if (figure == QLatin1String("dollarEarnings")) {
                for (const Row &row : page.earnings())
                    if (row.value(QStringLiteral("currency")).toString() == QLatin1String("$"))
                        text = TeacherEarnings::lines(row).value(1);
            } else {
                // Whatever is left is taken as a tile's object name, so a new data row must name a
                // tile that exists: the result of findChild is used directly.
                text = page.findChild<ClipRRectBuilder *>(figure)->value();
            }
        }
        QCOMPARE(test::shownText(text), shown);
    }

    // At 1366 pixels a long name keeps most of its letters on two lines, ends with "…" and is given
    // whole in the tooltip; the chart column is the one thing that scrolls.
    void teacherNamesReadableWithOneScrollBar()
    {
        const QString longName = QStringLiteral("عبد الرحمن محمد عبد الله الحسيني البغدادي الكربلائي النجفي البصري "
                                                "الموصلي الأنباري الديالي");
        // The second name is written as markup, which lets the test tell whether names are shown
        // letter for letter or rendered as rich text.
        test::exec("INSERT INTO teachers (fullname) VALUES ('" + longName + "'), ('<b>هدى</b>')");
        test::exec("INSERT INTO subjects (sub_title) VALUES ('فيزياء')");
        test::exec("INSERT INTO cycles (cost, currency, percentage, teacher, subject) VALUES "
                   "(50000, 'د.ع', 30, 1, 1), (20000, 'د.ع', 10, 2, 1)");
        test::exec("INSERT INTO student (fullname, class, study, gender) VALUES ('علي', 3, 'صباحي', 'ذكر')");
        test::exec("INSERT INTO pay (student, cycles, money, currency, payment_method, year, date) VALUES "
                   "(1, 1, 30000, 'د.ع', 'نقدي', '2025', '2025-01-03 10:00:00'), "
                   "(1, 2, 20000, 'د.ع', 'نقدي', '2025', '2025-01-04 10:00:00')");
        test::exec("INSERT INTO courses (subject, day, date_type, classT, teacher, class) "
                   "VALUES (1, 'الأحد', 'صباحي', 'A', 1, 3)");
        // Twelve degrees make the chart column taller than the 700 pixel page, so something has to
        // scroll.
        for (int i = 0; i < 12; ++i)
            test::exec(QStringLiteral("INSERT INTO degree (title, course, state) VALUES ('درجة %1', 1, 0)").arg(i));
        Dashboard page;
        page.resize(1366, 700);
        page.show();
        // Waits until the window is really on screen, because text widths and scroll bar
        // visibility are only settled after layout.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.isLoading());

        EarningsBars *bars = page.charts()->barChart();
        QCOMPARE(bars->count(), 2);
        QCOMPARE(bars->fullName(0), longName);
        // shownName() is the shortened text as drawn, fullName() the stored one. Without its "…"
        // and the joiner, the shown text must be an exact beginning of the full name.
        const QString shown = bars->shownName(0);
        QVERIFY2(shown.size() >= 30, qPrintable(shown));
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        // The letter before "…" keeps its joined form through a zero-width joiner.
        QVERIFY(longName.startsWith(shown.chopped(1).remove(QChar(0x200D))));
        QVERIFY(bars->nameRect(0).width() >= 150);
        // A short name is shown whole, as written.
        QCOMPARE(bars->shownName(1), QStringLiteral("<b>هدى</b>"));

        // Every degree card is in the column at full height; only the column's bar scrolls.
        CardListView *degrees = page.charts()->degreeList();
        QCOMPARE(degrees->model()->rowCount(), 12);
        // The list is at least as tall as its twelve rows together, so it has nothing to scroll by
        // itself and the wheel moves the whole column.
        QVERIFY(degrees->height() >= 12 * degrees->sizeHintForRow(0));
        QVERIFY(!degrees->verticalScrollBar()->isVisible());
        // Counts the visible vertical bars of the scroll areas around the charts. isAncestorOf()
        // leaves out areas elsewhere on the page.
        const auto scrolling = [&page] {
            int bars = 0;
            for (QScrollArea *area : page.findChildren<QScrollArea *>())
                if (area->isAncestorOf(page.charts()) && area->verticalScrollBar()->isVisible())
                    ++bars;
            return bars;
        };
        // The bar appears only when the layout has settled, so the count is polled.
        QTRY_COMPARE(scrolling(), 1);
        // With the variable unset or empty no picture is taken; saving one does not affect the
        // result of the test.
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            page.grab().save(QDir(grabDir).filePath(QStringLiteral("dashboard_1366.png")));
    }

    void degreePieShares_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("notSent");
        // The colours at 30, 210 and 330 degrees clockwise from the top.
        QTest::addColumn<QList<QColor>>("colours");
        const QColor teal = kSentColour;
        const QColor pink = kNotSentColour;
        const QColor grey = kNoStudentsColour;
        // The sent slice starts at the top and runs clockwise: 1 of 3 covers 0 to 120 degrees, so
        // 30 is teal while 210 and 330 are pink.
        QTest::newRow("a third sent") << qint64(1) << qint64(2) << QList{teal, pink, pink};
        QTest::newRow("no students either way") << qint64(0) << qint64(0) << QList{grey, grey, grey};
        QTest::newRow("all sent") << qint64(5) << qint64(0) << QList{teal, teal, teal};
        QTest::newRow("none sent") << qint64(0) << qint64(5) << QList{pink, pink, pink};
        // 3 of 4 thousand million is 270 degrees, so 210 is still teal and 330 is pink. Both the
        // counts and their sum must be kept in 64 bits for this to come out.
        QTest::newRow("counts past 32 bits")
            << qint64(3'000'000'000) << qint64(1'000'000'000) << QList{teal, teal, pink};
        // One in 5,000,001 is less than a ten-thousandth of a degree, far below a pixel, yet the
        // sent colour must still be found somewhere in the disc.
        QTest::newRow("one among millions") << qint64(1) << qint64(5'000'000) << QList{pink, pink, pink};
    }

    void degreePieShares()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, notSent);
        QFETCH(QList<QColor>, colours);
        const QPixmap pie = degreePie(sent, notSent, 170, qApp->font(), Qt::RightToLeft);
        // The size is compared in logical pixels, so the check holds on a scaled screen too, where
        // the image itself has more pixels.
        QCOMPARE(pie.deviceIndependentSize(), QSizeF(170, 170));
        const QImage image = pie.toImage();
        const QRect disc = discIn(image);
        QVERIFY(disc.width() > 150);
        // Two pixels of slack allow for how the soft edge is rounded; more would mean the disc is
        // not round.
        QVERIFY(qAbs(disc.width() - disc.height()) <= 2);
        QCOMPARE(colourAt(image, disc, 30), colours.at(0));
        QCOMPARE(colourAt(image, disc, 210), colours.at(1));
        QCOMPARE(colourAt(image, disc, 330), colours.at(2));
        // A share above zero always shows, a share of zero never does.
        QCOMPARE(holds(image, disc, kSentColour), sent > 0);
        // Holds for the extreme rows too: with 5 sent and 0 not sent, not one pixel may have the
        // not-sent colour.
        QCOMPARE(holds(image, disc, kNotSentColour), notSent > 0);
    }

    void degreePieLegend_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("right to left") << Qt::RightToLeft << 10;
        QTest::newRow("left to right") << Qt::LeftToRight << 10;
        // Large text has to fit the same 170 pixel picture, which is what the edge checks of the
        // test are for.
        QTest::newRow("large system font") << Qt::RightToLeft << 28;
    }

    void degreePieLegend()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, pointSize);
        QFont font = qApp->font();
        font.setPointSize(pointSize);
        const QImage image = degreePie(4, 6, 170, font, direction).toImage();
        const QRect disc = discIn(image);
        // Everything under the disc, at full width. With the disc ending at row 130 of 170, the
        // legend starts at row 131 and is 170 − 130 − 1 = 39 rows high.
        const QRect legend(0, disc.bottom() + 1, image.width(), image.height() - disc.bottom() - 1);
        // The sent marker comes first in reading order.
        const double teal = meanX(image, legend, kSentColour);
        const double pink = meanX(image, legend, kNotSentColour);
        // Both markers must be found first: a missing one gives -1, and the comparison of sides
        // below would then mean nothing.
        QVERIFY(teal >= 0 && pink >= 0);
        QCOMPARE(teal > pink, direction == Qt::RightToLeft);
        // Written, and nothing cut at the picture's sides or bottom.
        QVERIFY(holds(image, legend, QColor(0x21, 0x21, 0x21)));
        // The outermost columns beside the legend must be fully transparent; a drawn pixel there
        // would mean that text reaches the border and may be cut.
        for (int y = legend.top(); y < image.height(); ++y) {
            QCOMPARE(qAlpha(image.pixel(0, y)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, y)), 0);
        }
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, image.height() - 1)), 0);
    }

    void reloadsAndFollowsTheWidth()
    {
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        QVERIFY(page.isWide());
        QTRY_VERIFY(!page.isLoading());
        // Written after the first load has ended, so the new teacher can reach the tile only
        // through the refresh button.
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        page.findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
        QTRY_COMPARE(page.totals()->tiles().at(2)->value(), QStringLiteral("1"));

        // Narrow at 500 and 900, wide at 1150 and 1200: the page changes its layout somewhere
        // above 900 and no later than 1150. Changing it keeps the charts and the figures already
        // loaded.
        page.resize(500, 800);
        QVERIFY(!page.isWide());
        QVERIFY(page.charts()->isVisibleTo(&page));
        QCOMPARE(page.totals()->tiles().at(2)->value(), QStringLiteral("1"));
        page.resize(900, 800);
        QVERIFY(!page.isWide());
        page.resize(1150, 800);
        QVERIFY(page.isWide());
    }

    void showsBusyUntilTheFiguresArrive()
    {
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        auto *busy = page.findChild<QWidget *>(QStringLiteral("dashboardProgress"));
        auto *body = page.findChild<QWidget *>(QStringLiteral("dashboardBody"));
        // Checked straight after show(), before the event loop is run to deliver an answer, so the
        // busy state must be set by showing the page itself.
        QVERIFY(page.isLoading());
        QVERIFY(busy->isVisible());
        QTRY_VERIFY(body->isVisible());
        QVERIFY(!page.isLoading());
        QCOMPARE(page.totals()->tiles().at(2)->value(), QStringLiteral("1"));
    }

    void returningRecomputesOnlyAfterAChange()
    {
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        // The generation stands for the figures currently kept: if it is unchanged later, no new
        // set has been stored.
        const quint64 shown = DashboardState::shared().generation();

        // Back on the page with nothing changed: the kept figures, nothing computed.
        page.hide();
        page.show();
        QVERIFY(!page.isLoading());
        QCOMPARE(DashboardState::shared().generation(), shown);

        // The row is written while the page is hidden, so the change has to be noticed when the
        // page is shown again, without a click on refresh.
        page.hide();
        test::exec("INSERT INTO expenses (category, amount) VALUES ('كهرباء', 1250)");
        page.show();
        QTRY_COMPARE(page.totals()->tiles().at(8)->value(), QStringLiteral("1,250"));
    }

    void anAnswerAfterThePageIsGoneIsDropped()
    {
        // Kept figures from an earlier test would let the page skip loading, and would also make
        // the final check meaningless.
        DashboardState::shared().clear();
        auto *page = new Dashboard;
        page->show();
        QVERIFY(page->isLoading());
        delete page;
        // First the job ends, then its queued answer is delivered. Only after both steps do empty
        // rows prove that the answer was dropped.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(DashboardState::shared().rows().isEmpty());
    }

private:
    // Held by pointer so that init() and cleanup() decide when each is made and destroyed, test by
    // test.
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

// The Q_OBJECT class is declared in a source file, so its moc output has to be included at the
// end, after the class.
QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard.moc"
