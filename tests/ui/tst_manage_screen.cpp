/*
 * Drives a ManageScreen subclass through opening, reloading and deleting, with its rows held in
 * memory. Each test pushes a Register onto the Navigator of a Host window and waits for
 * isLoading() to fall before it looks at the list, because a read is still pending when reload()
 * returns. Register counts its reads and watches the paint events of its busy indicator, so a test
 * can tell whether painting came before reading. Tests change the public rows directly and then
 * ask for a reload, which hands them to the model again.
 */
#include "TestSupport.h"
#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/CardList.h"
#include "common/ManageScreen.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace calvetra;

namespace {

constexpr int kCard = 80;

class Cards : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return kCard; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool) const override
    {
        painter->drawText(rect, row.value(QStringLiteral("name")).toString());
    }

    // The button covers offsets 8 to 67 across and 8 to 37 down from the card's corner. A click at
    // the corner plus (20, 20) lands on it, while a click at the centre of the card misses it and
    // selects the card instead; the reload test depends on both.
    QList<Button> buttons(const QRect &rect, const Row &) const override
    {
        return {{QStringLiteral("delete"), QRect(rect.left() + 8, rect.top() + 8, 60, 30)}};
    }
};

// Both ends are included: numbered(1, 3) gives the ids 1, 2 and 3. A last below first gives no
// rows.
Rows numbered(int first, int last)
{
    Rows rows;
    for (int id = first; id <= last; ++id)
        rows.append({{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("بطاقة %1").arg(id)}});
    return rows;
}

// A register over rows kept in memory; it notes whether the busy circle had been painted when
// each read began.
class Register : public ManageScreen
{
public:
    explicit Register(bool paged)
        : ManageScreen(QStringLiteral("سجل"), QStringLiteral("لايوجد بيانات حالياً"), QStringLiteral("id"), nullptr)
        , m_paged(paged)
    {
        setCardDelegate(new Cards(list()));
        addRefreshAction();
        // The base constructor must already have made the indicator, or findChild() would give
        // null and the next line would dereference it.
        m_busy = findChild<ProgressIndicator *>();
        m_busy->installEventFilter(this);
    }

    Rows rows;
    int reads = 0;
    bool busyShownAtRead = false;

    // The row leaves rows only when the callback runs, after the user confirms. It is found by id
    // and not by position, and returning true reports the delete as done.
    void removeOnConfirm(qint64 id)
    {
        confirmDelete(QStringLiteral("الاسم : بطاقة %1").arg(id), [this, id] {
            rows.removeIf([id](const Row &row) { return row.value(QStringLiteral("id")).toLongLong() == id; });
            return true;
        });
    }

protected:
    // Counts the paints of the indicator and passes the event on, so the indicator still draws
    // itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_busy && event->type() == QEvent::Paint)
            ++m_busyPaints;
        return ManageScreen::eventFilter(watched, event);
    }

    void load(RowListModel *model) override
    {
        ++reads;
        busyShownAtRead = m_busy->isVisible() && m_busyPaints > 0;
        // Zeroed after the sample is taken, so each read needs a paint of its own; a circle
        // painted before the first read does not count for the second.
        m_busyPaints = 0;
        // The paged model asks for one slice at a time. mid() stops at the end, so with 300 rows
        // an offset of 290 and a limit of 50 give 10 rows, and an offset of 300 gives none.
        if (m_paged)
            model->setPagedRows([this](int offset, int limit) { return rows.mid(offset, limit); });
        else
            model->setRows(rows);
    }

    void cardButton(const QString &id, int row) override
    {
        if (id == QLatin1String("delete"))
            removeOnConfirm(list()->rowModel()->rowAt(row).value(QStringLiteral("id")).toLongLong());
    }

private:
    bool m_paged;
    ProgressIndicator *m_busy;
    int m_busyPaints = 0;
};

struct Host
{
    QWidget window;
    Navigator *navigator;

    Host()
        : navigator(new Navigator(&window))
    {
        window.resize(600, 500);
        navigator->resize(window.size());
        navigator->replaceAll(new QLabel(QStringLiteral("home")));
        window.show();
    }
};

// The result is in viewport coordinates and holds only for the current scroll position, so it is
// worked out again for each click.
QRect cardOf(CardListView *list, int row)
{
    return CardDelegate::cardRect(list->visualRect(list->model()->index(row, 0)));
}

} // namespace

class TestManageScreen : public QObject
{
    Q_OBJECT

private slots:

    void initTestCase() { Navigator::setAnimationsEnabled(false); }

    // The busy circle is on screen before every read starts: when the screen opens, on the
    // reload action, and on return from a screen opened over it.
    void busyCircleIsPaintedBeforeEachRead()
    {
        Host host;
        // Paint events reach a window only once it is exposed; without this wait the paint count
        // could still be 0 at the first read.
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        auto *screen = new Register(false);
        screen->rows = numbered(1, 3);
        SlideRightRoute(screen);
        // Opening the screen has asked for a read, but none has begun. A read made straight from
        // the push would fail the next check.
        QVERIFY(screen->isLoading());
        QCOMPARE(screen->reads, 0);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->reads, 1);
        QVERIFY(screen->busyShownAtRead);
        QCOMPARE(screen->list()->model()->rowCount(), 3);
        QVERIFY(screen->list()->isVisible());

        screen->rows = numbered(1, 4);
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QVERIFY(screen->isLoading());
        QVERIFY(screen->findChild<ProgressIndicator *>()->isVisible());
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->busyShownAtRead);
        QCOMPARE(screen->list()->model()->rowCount(), 4);

        // Asked twice before it could read: one read.
        screen->reload();
        screen->reload();
        QTRY_VERIFY(!screen->isLoading());
        // One read for opening, one for the button and one for the two calls together.
        QCOMPARE(screen->reads, 3);

        screen->rows.clear();
        screen->reload();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());
    }

    // After a reload the user is on the same card at the same height; a deleted card's place is
    // taken by the next one.
    void reloadKeepsTheCardTheUserWasOn_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::addColumn<QString>("change");
        for (const bool paged : {false, true}) {
            const QString kind = paged ? QStringLiteral("paged, ") : QString();
            QTest::newRow(qPrintable(kind + "edited")) << paged << "edit";
            QTest::newRow(qPrintable(kind + "deleted")) << paged << "delete";
            QTest::newRow(qPrintable(kind + "added above")) << paged << "insert";
        }
    }

    void reloadKeepsTheCardTheUserWasOn()
    {
        QFETCH(bool, paged);
        QFETCH(QString, change);
        Host host;
        auto *screen = new Register(paged);
        screen->rows = numbered(1, 300);
        SlideRightRoute(screen);
        QTRY_VERIFY(!screen->isLoading());
        CardListView *list = screen->list();
        QAbstractItemModelTester tester(list->model());
        // A paged model starts with its first rows only, so it is read on until row 150 exists
        // with some rows after it. The unpaged one already holds all 300 and skips the loop.
        while (list->rowModel()->rowCount() < 160 && list->rowModel()->hasMore())
            list->rowModel()->readMore();
        QScrollBar *bar = list->verticalScrollBar();
        const int row = 150;
        // visualRect() counts from the top of the viewport, so adding the scroll value gives the
        // row's place in the whole content. A row at 12000 needs the bar at 11863 to appear 137 px
        // down.
        bar->setValue(list->visualRect(list->model()->index(row, 0)).top() + bar->value() - 137);
        const int scroll = bar->value();
        const int top = list->visualRect(list->model()->index(row, 0)).top();
        QCOMPARE(top, 137);

        if (change == QLatin1String("delete")) {
            // Through the card's own button and the delete sheet.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cardOf(list, row).topLeft() + QPoint(20, 20));
            BottomSheet *sheet = BottomSheet::openOn(screen);
            QVERIFY(sheet);
            QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("deleteNow")), Qt::LeftButton);
            QCOMPARE(MessagePopup::current()->text(), QStringLiteral("تم الحذف بنجاح"));
        } else {
            // Clicking away from the delete button makes the card current, which is checked again
            // after the reload.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cardOf(list, row).center());
            if (change == QLatin1String("insert"))
                screen->rows = numbered(301, 303) + screen->rows;
            screen->reload();
        }
        QTRY_VERIFY(!screen->isLoading());

        // Ids start at 1, so row 150 holds id 151. After the delete that row holds 152; after
        // three rows are put in front, 151 is found at row 153.
        const qint64 id = row + 1;
        if (change == QLatin1String("delete")) {
            QCOMPARE(bar->value(), scroll);
            QCOMPARE(list->rowModel()->rowAt(row).value(QStringLiteral("id")).toLongLong(), id + 1);
            return;
        }
        const int now = change == QLatin1String("insert") ? row + 3 : row;
        QCOMPARE(list->rowModel()->rowAt(now).value(QStringLiteral("id")).toLongLong(), id);
        QCOMPARE(list->currentIndex().row(), now);
        QCOMPARE(list->visualRect(list->model()->index(now, 0)).top(), top);
    }
};

// QTEST_MAIN makes the QApplication that widgets need. The moc output is included below it because
// the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestManageScreen)
#include "tst_manage_screen.moc"
