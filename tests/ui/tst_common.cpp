/*
 * Tests the shared widgets one at a time: navigator, messages, dialogs, card reader, card list,
 * wheel and drag handling, busy veil, bottom sheet and animation. Most tests build a small window,
 * send it synthetic events and check signals, geometry or scroll position; where a result depends
 * on layout they first wait until the window is exposed. The card list tests share the TestCards
 * delegate, whose fixed button place decides where they click, and the card reader test advances
 * its own clock instead of waiting. Tests with a _data function run once for each of its rows.
 */
#include "common/AppBar.h"
#include "common/BottomSheet.h"
#include "common/BusyState.h"
#include "common/CardList.h"
#include "common/CardReaderListener.h"
#include "common/Dialogs.h"
#include "common/DragScroll.h"
#include "common/LottieWidget.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/WheelGuard.h"
#include "shell/Theme.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace calvetra;

namespace {

// A minimal delegate: cards 60 pixels high, the name as text, and one button of 30 by 30 pixels
// set 4 in from the card's top left corner. The tests rely on that place: 10 or 15 pixels in from
// the corner hits the button, while the middle of the card misses it.
class TestCards : public CardDelegate
{
public:
    using CardDelegate::CardDelegate;

    int cardHeight(const Row &) const override { return 60; }

    void paintCard(QPainter *painter, const QRect &rect, const Row &row, bool) const override
    {
        painter->drawText(rect, row.value("name").toString());
    }

    QList<Button> buttons(const QRect &rect, const Row &) const override
    {
        return {{QStringLiteral("delete"), QRect(rect.left() + 4, rect.top() + 4, 30, 30)}};
    }
};

// Types characters into a widget as key releases, the clock advancing by `gapMs` per key.
void typeCode(QWidget *target, const QString &code, qint64 &clock, qint64 gapMs)
{
    // Only releases are sent, and each character travels as the event's text under Key_unknown.
    // The clock is the caller's and runs on: from 1000 with a gap of 20, A1234 comes at 1020 to
    // 1100 and Return at 1120.
    for (const QChar ch : code) {
        clock += gapMs;
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    clock += gapMs;
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key_Return, QString(), Qt::NoModifier);
}

} // namespace

class TestCommon : public QObject
{
    Q_OBJECT

private slots:

    // The navigation tests check depth and visibility right after a push or pop, which an
    // animation still running would upset.
    void initTestCase() { Navigator::setAnimationsEnabled(false); }

    void pushAndPopTellTheScreenBelow()
    {
        QWidget window;
        window.resize(800, 600);
        auto *navigator = new Navigator(&window);
        navigator->resize(800, 600);
        auto *home = new QLabel(QStringLiteral("home"));
        navigator->replaceAll(home);
        window.show();

        auto *screen = new QWidget;
        new AppBar(QStringLiteral("شاشة"), screen);
        Route *route = SlideRightRoute(screen);
        QSignalSpy closed(route, &Route::closed);
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(route->findChild<QWidget *>(QStringLiteral("CustomWindowTitleBar")));
        QVERIFY(!home->isVisible());

        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(home->isVisible());
    }

    void secondMessageReplacesTheFirst()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        showMessage(QStringLiteral("الأولى"), &window);
        // Held by a QPointer because replacing the first popup may delete it or just hide it; the
        // check below accepts either.
        QPointer<MessagePopup> first = MessagePopup::current();
        showMessage(QStringLiteral("الثانية"), &window);
        QVERIFY(first.isNull() || !first->isVisible());
        QCOMPARE(MessagePopup::current()->text(), QStringLiteral("الثانية"));
        QTest::mouseClick(MessagePopup::current()->findChild<QPushButton *>("messageOk"), Qt::LeftButton);
        QTRY_VERIFY(MessagePopup::current() == nullptr);
    }

    // The message never hides a button: it rises above one it would cover, else it keeps to the
    // bottom edge.
    void messageStaysClearOfButtons_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<bool>("atBottom");
        QTest::newRow("none") << QRect() << true;
        QTest::newRow("save across the bottom") << QRect(20, 540, 560, 44) << false;
        QTest::newRow("small button near the bottom") << QRect(250, 500, 100, 40) << false;
        QTest::newRow("button at the top") << QRect(540, 4, 40, 30) << true;
    }

    void messageStaysClearOfButtons()
    {
        QFETCH(QRect, button);
        QFETCH(bool, atBottom);
        QWidget window;
        window.resize(600, 600);
        // An invalid rectangle means no button at all. The button is made before the message,
        // which has to find it there when choosing its place.
        if (button.isValid()) {
            auto *save = new QPushButton(QStringLiteral("حفظ"), &window);
            save->setGeometry(button);
        }
        window.show();
        showMessage(QStringLiteral("تم الحفظ بنجاح"), &window);
        const QRect popup = MessagePopup::current()->geometry();
        QVERIFY(!popup.intersects(button));
        QVERIFY(popup.top() >= 0);
        // QRect::bottom() is the last row inside the rectangle, so 600 - 17 = 583 leaves rows 584
        // to 599, a margin of 16 pixels under the popup.
        QCOMPARE(popup.bottom() == window.height() - 17, atBottom);
    }

    // A message belongs to the screen it was shown on; one shown by the action that moves on (a
    // save that closes its form) stays for the screen the user lands on.
    void messageGoesWhenTheScreenChanges()
    {
        QWidget window;
        window.resize(800, 600);
        auto *navigator = new Navigator(&window);
        navigator->resize(800, 600);
        navigator->replaceAll(new QLabel(QStringLiteral("home")));
        window.show();

        auto *form = new QWidget;
        SlideRightRoute(form);
        showMessage(QStringLiteral("تم الحفظ بنجاح"), form);
        // This turn of the event loop is what separates the two cases: after it the message
        // belongs to the form and goes with it.
        QCoreApplication::processEvents();
        navigator->pop();
        QVERIFY(!MessagePopup::current());

        SlideRightRoute(new QWidget);
        showMessage(QStringLiteral("تم الحذف بنجاح"), navigator->top());
        // Popped in the same turn in which the message was shown, so the message outlives its
        // screen; once events have been processed, the next push takes it away.
        navigator->pop();
        QCOMPARE(MessagePopup::current()->text(), QStringLiteral("تم الحذف بنجاح"));
        QCoreApplication::processEvents();
        SlideRightRoute(new QWidget);
        QVERIFY(!MessagePopup::current());
    }

    void wipeDialogYesOnlyWhileTicked()
    {
        int ran = 0;
        // Unticking has to disable the button again, so the tick is tried in both directions
        // before the one click that runs the action. The dialog then accepts itself, without the
        // action having to close it.
        WipeDialog dialog([&] { ++ran; }, nullptr);
        QVERIFY(!dialog.yesButton()->isEnabled());
        dialog.checkBox()->setChecked(true);
        QVERIFY(dialog.yesButton()->isEnabled());
        dialog.checkBox()->setChecked(false);
        QVERIFY(!dialog.yesButton()->isEnabled());
        dialog.checkBox()->setChecked(true);
        dialog.yesButton()->click();
        QCOMPARE(ran, 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Unlike the wipe dialog, confirming only calls the action, which is handed the dialog so that
    // it can close it when its work is done. The action here does not, so the dialog must stay
    // visible until Cancel.
    void confirmationDialogLeavesClosingToTheAction()
    {
        int ran = 0;
        ConfirmationDialog dialog(
            QStringLiteral("عنوان"), QStringLiteral("رسالة"), QStringLiteral("تأكيد"), [&](QDialog *) { ++ran; },
            nullptr);
        dialog.show();
        dialog.confirmButton()->click();
        QCOMPARE(ran, 1);
        QVERIFY(dialog.isVisible());
        dialog.cancelButton()->click();
        QVERIFY(!dialog.isVisible());
    }

    // A gap of exactly 200 ms still joins two keys into a code; one of 350 does not.
    void cardReaderFastFormsACodeSlowDoesNot_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reader") << 20 << "A1234";
        QTest::newRow("at the limit") << 200 << "A1234";
        QTest::newRow("by hand") << 350 << "";
    }

    void cardReaderFastFormsACodeSlowDoesNot()
    {
        QFETCH(int, gapMs);
        QFETCH(QString, expected);
        QWidget window;
        auto *field = new QWidget(&window);
        window.show();
        qint64 clock = 1000;
        CardReaderListener listener;
        listener.setClock([&] { return clock; });
        QSignalSpy read(&listener, &CardReaderListener::codeRead);
        typeCode(field, QStringLiteral("A1234"), clock, gapMs);
        // Slow typing also ends in codeRead on Return, but with an empty code, so a receiver has
        // to expect an empty string.
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.first().first().toString(), expected);

        listener.setEnabled(false);
        typeCode(field, QStringLiteral("X9"), clock, 10);
        QCOMPARE(read.count(), 1);
    }

    void cardListHitTestsItsButtons()
    {
        CardListView view;
        view.resize(400, 300);
        view.setCardDelegate(new TestCards(&view));
        QAbstractItemModelTester tester(view.rowModel());
        Rows rows;
        for (int i = 0; i < 1000; ++i)
            rows.append(Row{{"name", QStringLiteral("طالب %1").arg(i)}});
        view.rowModel()->setRows(rows);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QSignalSpy buttons(&view, &CardListView::buttonClicked);
        QSignalSpy cards(&view, &CardListView::cardClicked);
        const QRect second = view.visualRect(view.rowModel()->index(1));
        const QRect card = CardDelegate::cardRect(second);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(10, 10));
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.first().at(0).toString(), QStringLiteral("delete"));
        QCOMPARE(buttons.first().at(1).toInt(), 1);
        // Right of the card's middle, well clear of the button. A single cardClicked after two
        // clicks also shows that the click on the button was not reported as one on the card.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, card.center() + QPoint(60, 0));
        QCOMPARE(cards.count(), 1);
        QCOMPARE(cards.first().first().toInt(), 1);
    }

    // Scrolling a form past a field leaves its value as typed; a field being edited still follows the wheel.
    void theWheelChangesOnlyTheFieldBeingEdited()
    {
        WheelGuard::enable(*qApp);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *name = new QLineEdit(&window);
        layout->addWidget(name);
        auto *level = new QComboBox(&window);
        level->addItems({QStringLiteral("الأول"), QStringLiteral("الثاني"), QStringLiteral("الثالث")});
        auto *amount = new QDoubleSpinBox(&window);
        amount->setRange(0, 1e9);
        amount->setValue(25000);
        auto *day = new QDateEdit(QDate(2025, 1, 15), &window);
        for (QWidget *field : std::initializer_list<QWidget *>{level, amount, day})
            layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());

        // One notch of the wheel: 120 units of angle, negative for down, which moves a combo box
        // to its next item.
        auto wheel = [](QWidget *field) {
            QWheelEvent turn(field->rect().center(), field->mapToGlobal(field->rect().center()), {}, {0, -120},
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(field, &turn);
        };
        for (QWidget *field : std::initializer_list<QWidget *>{level, amount, day}) {
            // Qt gives spin boxes WheelFocus by default, by which a turn of the wheel would itself
            // give them the focus and so make them the field being edited. StrongFocus leaves
            // clicking and Tab.
            QCOMPARE(field->focusPolicy(), Qt::StrongFocus);
            wheel(field);
        }
        QCOMPARE(level->currentIndex(), 0);
        QCOMPARE(amount->value(), 25000.0);
        QCOMPARE(day->date(), QDate(2025, 1, 15));

        level->setFocus();
        QTRY_VERIFY(level->hasFocus());
        wheel(level);
        QCOMPARE(level->currentIndex(), 1);
    }

    // Three kinds by three distances make nine rows. A movement of less than kThreshold is still a
    // click and scrolls nothing; one of 90 pixels must scroll by as much and click nothing.
    void dragScrollsWithoutClicking_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("clicks");
        for (const char *kind : {"scroll page", "card list", "short card list on a page"}) {
            QTest::addRow("%s, a click", kind) << kind << 0 << true;
            QTest::addRow("%s, a hand that trembles", kind) << kind << DragScroll::kThreshold - 2 << true;
            QTest::addRow("%s, a drag", kind) << kind << 90 << false;
        }
    }

    void dragScrollsWithoutClicking()
    {
        QFETCH(QString, kind);
        QFETCH(int, distance);
        QFETCH(bool, clicks);
        DragScroll::enableForScrollPages(*qApp);
        // The two flags give the three layouts: a page alone, cards alone, or both when a short
        // list sits in a page. With both, `area` is the page, since that is what has to scroll
        // under a drag begun on the list.
        const bool page = kind != QLatin1String("card list");
        const bool cards = kind != QLatin1String("scroll page");

        // A page of lines with a button or a short card list among them, or a long card list.
        QWidget window;
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        QAbstractScrollArea *area = nullptr;
        QPushButton *button = nullptr;
        CardListView *list = nullptr;
        if (cards) {
            list = new CardListView;
            list->setCardDelegate(new TestCards(list));
            Rows rows;
            for (int i = 0; i < (page ? 3 : 200); ++i)
                rows.append(Row{{"name", QStringLiteral("طالب %1").arg(i)}});
            list->rowModel()->setRows(rows);
        }
        if (page) {
            auto *scroll = new QScrollArea(&window);
            scroll->setWidgetResizable(true);
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            for (int i = 0; i < 30; ++i) {
                column->addWidget(new QLabel(QStringLiteral("سطر %1").arg(i), content));
                if (i != 3)
                    continue;
                if (cards) {
                    list->setFixedHeight(3 * 70);
                    column->addWidget(list);
                } else {
                    button = new QPushButton(QStringLiteral("حذف الان"), content);
                    column->addWidget(button);
                }
            }
            scroll->setWidget(content);
            area = scroll;
        } else {
            area = list;
        }
        layout->addWidget(area);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicked = 0;
        QPoint start;
        if (cards) {
            connect(list, &CardListView::buttonClicked, &window, [&clicked] { ++clicked; });
            const QRect card = CardDelegate::cardRect(list->visualRect(list->rowModel()->index(1)));
            // 15 pixels into the second card lies on its delete button, so a click there raises
            // buttonClicked. Positions are mapped to the window because the mouse events are sent
            // to the window, not to the widget.
            start = list->viewport()->mapTo(&window, card.topLeft() + QPoint(15, 15));
        } else {
            connect(button, &QPushButton::clicked, &window, [&clicked] { ++clicked; });
            start = button->mapTo(&window, button->rect().center());
        }

        // Through the window, as the mouse would: the press, a few moves upwards, the release.
        QWindow *handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 3; ++step)
            QTest::mouseMove(handle, start - QPoint(0, distance * step / 3));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start - QPoint(0, distance));

        QCOMPARE(clicked, clicks ? 1 : 0);
        // A drag of 90 pixels up leaves the bar at exactly 90: the pixels spent before the
        // threshold was passed are not lost.
        QCOMPARE(area->verticalScrollBar()->value(), clicks ? 0 : distance);
        if (button)
            QVERIFY(!button->isDown());
    }

    void cardListReadsPagesAsItScrolls()
    {
        CardListView view;
        view.setLayoutDirection(Qt::RightToLeft);
        view.resize(400, 300);
        view.setCardDelegate(new TestCards(&view));
        QAbstractItemModelTester tester(view.rowModel());
        static constexpr int total = 5000;
        QList<QPair<int, int>> reads;
        view.rowModel()->setPagedRows([&reads](int offset, int limit) {
            reads.append({offset, limit});
            Rows page;
            // Serves at most `limit` rows from `offset`, like a query with those bounds. The limit
            // is capped at the total before it is added, so a very large one cannot overflow the
            // sum: offset 100 with the largest int gives min(5000, 100 + 5000) = 5000.
            for (int i = offset; i < std::min(total, offset + std::min(limit, total)); ++i)
                page.append(Row{{"name", QStringLiteral("طالب %1").arg(i)}});
            return page;
        });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(reads.first(), qMakePair(0, RowListModel::kFirstPage));
        // The scroll bar came after the first layout; the cards still fit the viewport.
        QVERIFY(view.verticalScrollBar()->isVisible());
        QVERIFY(view.viewport()->rect().contains(view.visualRect(view.rowModel()->index(0))));
        QTest::qWait(20);
        const int shown = view.rowModel()->rowCount();
        QVERIFY(shown < 500);

        // Scrolled to the end, the next page comes, each twice the last.
        view.scrollToBottom();
        QTRY_VERIFY(view.rowModel()->rowCount() > shown);
        // With F for kFirstPage the reads are (0, F), (F, 2F), (3F, 4F) and so on until
        // kLargestPage caps the limit. Each starts where the last one ended, so no row is skipped
        // or read twice.
        for (int i = 1; i < reads.size(); ++i)
            QCOMPARE(reads.at(i), qMakePair(reads.at(i - 1).first + reads.at(i - 1).second,
                                            std::min(RowListModel::kFirstPage << i, RowListModel::kLargestPage)));

        // Printing takes everything; the rows stay in order and the list knows it has ended.
        const Rows &all = view.rowModel()->allRows();
        QCOMPARE(all.size(), total);
        QCOMPARE(all.last().value("name").toString(), QStringLiteral("طالب 4999"));
        QVERIFY(!view.rowModel()->hasMore());

        // A first page that fails leaves the list as it was.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, view.rowModel()->setPagedRows(
                                                         [](int, int) -> Rows { throw std::runtime_error("locked"); }));
        // The first page is read inside setPagedRows(), so its exception reaches the caller; the
        // 5000 rows already held have to survive it.
        QCOMPARE(view.rowModel()->rowCount(), total);
    }

    // After an edit the user is on the same card at the same height; after a delete the card that
    // took its place is current and the list has not moved. The card is the one last clicked.
    void cardListReloadInPlace_data()
    {
        // Before the change a card's id equals its row. Deleting 41 moves id 42 up into row 41;
        // after deleting the last, 199, nothing can move up, so 198 above it becomes current.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("current"); // its id after the reload, -1 for none
        QTest::newRow("edited") << "edit" << 41 << 41;
        QTest::newRow("deleted") << "delete" << 41 << 42;
        QTest::newRow("last deleted") << "delete" << 199 << 198;
        QTest::newRow("edited, clicked card scrolled away") << "edit" << 2 << -1;
    }

    void cardListReloadInPlace()
    {
        QFETCH(QString, change);
        QFETCH(int, clicked);
        QFETCH(int, current);
        CardListView view;
        view.resize(400, 300);
        view.setCardDelegate(new TestCards(&view));
        // Builds ids 0 to 199 less the one given; -1 matches none and so gives the full list. The
        // suffix changes the names but not the ids, so the reload can still find an edited card by
        // its id.
        auto rowsWithout = [](int gone, const QString &suffix) {
            Rows rows;
            for (int id = 0; id < 200; ++id) {
                if (id != gone)
                    rows.append(Row{{"id", id}, {"name", QStringLiteral("طالب %1%2").arg(id).arg(suffix)}});
            }
            return rows;
        };
        view.rowModel()->setRows(rowsWithout(-1, {}));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *bar = view.verticalScrollBar();
        auto topOf = [&view](int row) { return view.visualRect(view.rowModel()->index(row)).top(); };
        // topOf() is relative to the viewport, so adding the bar's value gives the place in the
        // whole list, and taking off 130 puts the card's top at 130. The bar clamps at its ends,
        // so the last card comes to rest lower.
        bar->setValue(topOf(clicked) + bar->value() - 130);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          CardDelegate::cardRect(view.visualRect(view.rowModel()->index(clicked))).center());
        QCOMPARE(view.actedRow(), clicked);
        if (current < 0)
            bar->setValue(bar->value() + 1000); // the clicked card is out of view: the first in view counts
        const int scroll = bar->value();
        // The row at the top edge and its offset are taken before the reload: they are what has to
        // stay put when the clicked card is out of view.
        const int firstInView = view.indexAt(QPoint(200, 1)).row();
        const int firstTop = topOf(firstInView);

        const Rows after =
            change == QLatin1String("edit") ? rowsWithout(-1, QStringLiteral(" ✎")) : rowsWithout(clicked, {});
        view.reloadInPlace(QStringLiteral("id"), [&] { view.rowModel()->setRows(after); });

        // The list moves only when it became too short to stay where it was (its last card gone).
        QCOMPARE(bar->value(), std::min(scroll, bar->maximum()));
        if (current < 0) {
            QCOMPARE(view.currentIndex().row(), firstInView);
            QCOMPARE(topOf(firstInView), firstTop);
            return;
        }
        QCOMPARE(view.rowModel()->rowAt(view.currentIndex().row()).value("id").toInt(), current);
        QCOMPARE(view.actedRow(), view.currentIndex().row());
        if (change == QLatin1String("edit"))
            QCOMPARE(topOf(view.currentIndex().row()), 130);
    }

    // The busy veil is up and painted when the call returns, the work runs on the next turn of the
    // event loop under the veil and the wait cursor, and both go after it; a second request while
    // busy is refused, and a host closed before its turn drops the work and the cursor.
    void busyStateShowsBeforeTheWorkAndGoesAfter()
    {
        // Installed on qApp, it sees the events of other widgets and picks out the veil by its
        // object name, since there is no veil yet to install it on. Returning false lets each
        // event go on to its widget.
        struct PaintCount : QObject
        {
            int veilPaints = 0;

            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("busyVeil"))
                    ++veilPaints;
                return false;
            }
        } paints;

        qApp->installEventFilter(&paints);
        QWidget host;
        host.resize(500, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        bool ran = false;
        bool veilDuringWork = false;
        bool waitCursorDuringWork = false;
        QVERIFY(runWhenBusyShown(&host, [&] {
            ran = true;
            veilDuringWork = busyVeil(&host) && busyVeil(&host)->isVisible();
            waitCursorDuringWork =
                QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        }));
        QWidget *veil = busyVeil(&host);
        QVERIFY(veil && veil->isVisible());
        QCOMPARE(veil->geometry(), host.rect());
        QCOMPARE(veil->findChild<QLabel *>(QStringLiteral("busyText"))->text(), QStringLiteral("جار التحميل…"));
        // No event loop has run since the call returned, so this paint must have been done inside
        // it.
        QVERIFY(paints.veilPaints > 0);
        QVERIFY(!ran);
        QVERIFY(!runWhenBusyShown(&host, [] { QFAIL("a second request while busy ran"); }));

        QTRY_VERIFY(ran);
        QVERIFY(veilDuringWork);
        QVERIFY(waitCursorDuringWork);
        QVERIFY(!busyVeil(&host));
        // overrideCursor() is null only when the application's cursor stack is empty, so the wait
        // cursor has been taken off as often as it was put on.
        QVERIFY(!QGuiApplication::overrideCursor());
        qApp->removeEventFilter(&paints);

        auto *closing = new QWidget;
        bool closedRan = false;
        // The host is deleted before the loop turns, so work still queued would run without it.
        // The override cursor belongs to the application and does not go with a widget, so it has
        // to be restored separately.
        QVERIFY(runWhenBusyShown(closing, [&] { closedRan = true; }));
        delete closing;
        QCoreApplication::processEvents();
        QVERIFY(!closedRan);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void bottomSheetClosesOnTheShade()
    {
        QWidget screen;
        screen.resize(600, 500);
        screen.show();
        auto *sheet = new BottomSheet(&screen);
        sheet->addLine(QStringLiteral("هل انت متاكد من عملية الحذف"));
        sheet->addDivider();
        QPushButton *button = sheet->addButton(QStringLiteral("حذف الان"));
        sheet->open();
        QCOMPARE(BottomSheet::openOn(&screen), sheet);
        QVERIFY(button->isVisible());
        QSignalSpy closed(sheet, &BottomSheet::closed);
        // The sheet's own widget takes in the shade as well: (5, 5) is near its top left corner,
        // away from the line and the button.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(closed.count(), 1);
    }

    void lottieAnimationLoads()
    {
        LottieWidget lottie(QStringLiteral(":/assets/images/Animation/card_Reader.json"));
        QVERIFY(lottie.isLoaded());
        QVERIFY(lottie.frameCount() > 10);
        lottie.resize(120, 120);
        lottie.show();
        // The frame advances only as time passes and events are processed, so the check is retried
        // instead of made once.
        QTRY_VERIFY(lottie.currentFrame() > 0);
    }
};

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
