#include "TestSupport.h"
#include "common/CardList.h"
#include "dashboard/ChartWidget.h"
#include "dashboard/ClipRRectBuilder.h"
#include "dashboard/Dashboard.h"
#include "dashboard/TeacherEarnings.h"
#include "db/DatabaseManager.h"
#include "levels/listOffline.h"
#include "shell/Theme.h"
#include "store/DashboardCache.h"

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QThreadPool>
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
        const auto series = page.charts()->barChart()->chart()->series();
        QCOMPARE(series.size(), 1);
        QCOMPARE(static_cast<QBarSeries *>(series.first())->barSets().first()->count(), 3);
        QCOMPARE(page.charts()->height(), 800);

        // The student reached on both phones counts once: 1 sent, 2 not sent of the level's 3.
        QCOMPARE(page.charts()->degreeList()->model()->rowCount(), 1);
        QCOMPARE(ChartWidget::degreeLines(page.degrees().first()),
                 (QStringList{QStringLiteral("درجة: الشهر الاول"), QStringLiteral("الحالة: غير مكتملة"),
                              QStringLiteral("عدد الطلاب الذين تم إرسال درجاتهم: 1"),
                              QStringLiteral("عدد الطلاب الذين لم يتم إرسال درجاتهم: 2")}));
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
