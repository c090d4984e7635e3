#include "TestSupport.h"
#include "common/CardList.h"
#include "dashboard/ChartWidget.h"
#include "dashboard/ClipRRectBuilder.h"
#include "dashboard/Dashboard.h"
#include "dashboard/EarningsBars.h"
#include "dashboard/TeacherEarnings.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "store/DashboardCache.h"

#include <QAbstractItemModelTester>
#include <QThreadPool>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

QStringList tileValues(const Dashboard &page)
{
    QStringList values;
    for (const ClipRRectBuilder *tile : page.totals()->tiles())
        values << tile->value();
    return values;
}

} // namespace

class TestDashboardPage : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase() { Theme::apply(*qApp); }

    void init()
    {
        listOffline::setDataClassSchool(listOffline::dataClassSchoolLanguage());
        m_docs = std::make_unique<test::TestDocuments>();
        m_clock = std::make_unique<test::FixedClock>(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
        DatabaseManager::instance().database();
    }

    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        m_clock.reset();
        m_docs.reset();
    }

    void emptyFileShowsZeroes()
    {
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(tileValues(page), QStringList(9, QStringLiteral("0")));
        QCOMPARE(page.teacherEarnings()->list()->model()->rowCount(), 0);
        QCOMPARE(page.charts()->degreeList()->model()->rowCount(), 0);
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
        QAbstractItemModelTester earningsTester(page.teacherEarnings()->list()->model());
        QAbstractItemModelTester degreesTester(page.charts()->degreeList()->model());

        // Students, attendance today, teachers, money, free, owed (2 × 50000 − 30000), cycles,
        // subscriptions, expenses.
        QCOMPARE(tileValues(page), (QStringList{"3", "1", "2", "50,040", "1", "70,000", "3", "2", "1,250"}));

        // سامي in two currencies gives two rows, each with its own bar.
        QCOMPARE(page.earnings().size(), 3);
        QCOMPARE(page.teacherEarnings()->list()->model()->rowCount(), 3);
        Row dollar;
        for (const Row &row : page.earnings())
            if (row.value(QStringLiteral("currency")).toString() == QLatin1String("$"))
                dollar = row;
        QCOMPARE(
            TeacherEarnings::lines(dollar),
            (QStringList{QStringLiteral("الاستاذ: سامي - فيزياء"), QStringLiteral("الارباح الكلية: 40 $"),
                         QStringLiteral("الارباح الشهرية: 40 $"), QStringLiteral("نسبة المعهد الشهرية (20%): 8 $"),
                         QStringLiteral("الارباح السنوية: 40 $"), QStringLiteral("نسبة المعهد الكلية (20%): 8 $")}));
        QVERIFY(page.charts()->barChart()->isVisibleTo(&page));
        QCOMPARE(page.charts()->barChart()->count(), 3);

        // The student reached on both phones counts once: 1 sent, 2 not sent of the level's 3.
        QCOMPARE(page.charts()->degreeList()->model()->rowCount(), 1);
        QCOMPARE(ChartWidget::degreeLines(page.degrees().first()),
                 (QStringList{QStringLiteral("درجة: الشهر الاول"), QStringLiteral("الحالة: غير مكتملة"),
                              QStringLiteral("عدد الطلاب الذين تم إرسال درجاتهم: 1"),
                              QStringLiteral("عدد الطلاب الذين لم يتم إرسال درجاتهم: 2")}));
    }

    // At 1366 pixels a long name keeps most of its letters on two lines, ends with "…" and is given
    // whole in the tooltip; the chart column is the one thing that scrolls.
    void teacherNamesReadableWithOneScrollBar()
    {
        const QString longName = QStringLiteral("عبد الرحمن محمد عبد الله الحسيني البغدادي الكربلائي النجفي البصري "
                                                "الموصلي الأنباري الديالي");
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
        for (int i = 0; i < 12; ++i)
            test::exec(QStringLiteral("INSERT INTO degree (title, course, state) VALUES ('درجة %1', 1, 0)").arg(i));
        Dashboard page;
        page.resize(1366, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(!page.isLoading());

        EarningsBars *bars = page.charts()->barChart();
        QCOMPARE(bars->count(), 2);
        QCOMPARE(bars->fullName(0), longName);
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
        QVERIFY(degrees->height() >= 12 * degrees->sizeHintForRow(0));
        QVERIFY(!degrees->verticalScrollBar()->isVisible());
        const auto scrolling = [&page] {
            int bars = 0;
            for (QScrollArea *area : page.findChildren<QScrollArea *>())
                if (area->isAncestorOf(page.charts()) && area->verticalScrollBar()->isVisible())
                    ++bars;
            return bars;
        };
        QTRY_COMPARE(scrolling(), 1);
        if (const QString grabDir = qEnvironmentVariable("CALVETRA_GRAB_DIR"); !grabDir.isEmpty())
            page.grab().save(QDir(grabDir).filePath(QStringLiteral("dashboard_1366.png")));
    }

    void reloadsAndFollowsTheWidth()
    {
        Dashboard page;
        page.resize(1200, 800);
        page.show();
        QVERIFY(page.isWide());
        QTRY_VERIFY(!page.isLoading());
        test::exec("INSERT INTO teachers (fullname) VALUES ('سامي')");
        page.findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
        QTRY_COMPARE(page.totals()->tiles().at(2)->value(), QStringLiteral("1"));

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
        const quint64 shown = DashboardCache::shared().generation();

        // Back on the page with nothing changed: the kept figures, nothing computed.
        page.hide();
        page.show();
        QVERIFY(!page.isLoading());
        QCOMPARE(DashboardCache::shared().generation(), shown);

        page.hide();
        test::exec("INSERT INTO expenses (category, amount) VALUES ('كهرباء', 1250)");
        page.show();
        QTRY_COMPARE(page.totals()->tiles().at(8)->value(), QStringLiteral("1,250"));
    }

    void anAnswerAfterThePageIsGoneIsDropped()
    {
        DashboardCache::shared().clear();
        auto *page = new Dashboard;
        page->show();
        QVERIFY(page->isLoading());
        delete page;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(DashboardCache::shared().rows().isEmpty());
    }

private:
    std::unique_ptr<test::TestDocuments> m_docs;
    std::unique_ptr<test::FixedClock> m_clock;
};

QTEST_MAIN(TestDashboardPage)
#include "tst_dashboard.moc"
