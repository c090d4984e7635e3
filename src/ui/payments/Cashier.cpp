/*
 * Runs the payment screen as a four-stage machine: m_stage decides which panels show, what a card
 * code or a bare Enter does, and which widget has the focus. A card code or a name picked from the
 * search ends in showStudent, which loads the cycles; fillAmount opens the amount entry for the
 * selected cycle, save records it and shows the receipt, and Escape clears everything through
 * backToWaiting. The handlers share m_student, m_payId, m_receipt and the rows in m_cycles. Data
 * has to be in place before setStage is called, because the focus it sets depends on the rows
 * loaded.
 */
#include "payments/Cashier.h"

#include "common/AppBar.h"
#include "common/CardReaderListener.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/ShowPDF.h"
#include "db/DatabaseManager.h"
#include "payments/CashierPrinter.h"
#include "payments/CashierTable.h"
#include "payments/PaymentEntry.h"
#include "payments/Till.h"
#include "print/PageImages.h"
#include "print/Receipt.h"
#include "store/CashierStore.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace calvetra {

namespace {

constexpr int kResultsShown = 30;
// Typing pauses longer than this start a search; a card reader is done long before.
constexpr int kSearchDelayMs = 150;

// A null value comes out as an empty string; fillAmount relies on this to fall back to its default
// currency.
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

QString money(const Row &row, const char *key)
{
    return moneyText(row.value(QLatin1String(key)), text(row, "currency"));
}

// Reads the "free" key of a cycle row. The exemption of a student is a different key, "isFree",
// which showStudent reads.
bool isFree(const Row &row)
{
    return row.value(QStringLiteral("free")).toInt() == 1;
}

// An exempt cycle owes 0 whatever its "remaining" column holds, so loadCycles passes over it when
// it looks for a debt and fillAmount suggests no amount for it.
double remaining(const Row &row)
{
    return isFree(row) ? 0 : row.value(QStringLiteral("remaining")).toDouble();
}

// A number the amount field reads back: whole amounts without decimals, never in exponent form.
QString amountText(double amount)
{
    // The tolerance absorbs floating-point error, so a sum a hair away from 25000 is still written
    // "25000" and not with decimals.
    if (std::abs(amount - std::round(amount)) < 1e-9)
        return QString::number(qint64(std::llround(amount)));
    QString written = QString::number(amount, 'f', 2);
    // 12.5 is first written "12.50" and loses its last zero here, giving "12.5"; 12.25 stays as it
    // is.
    while (written.endsWith(QLatin1Char('0')))
        written.chop(1);
    return written;
}

// A row of the name search in the cashier's own shape.
Row fromSearchRow(const Row &found)
{
    // The search gives the name as stud_name, while showStudent reads fullname. The exemption is
    // reduced to 1 or 0, so a null or any other value counts as not exempt.
    return {{QStringLiteral("stud_id"), found.value(QStringLiteral("stud_id"))},
            {QStringLiteral("fullname"), found.value(QStringLiteral("stud_name"))},
            {QStringLiteral("class"), found.value(QStringLiteral("class"))},
            {QStringLiteral("classType"), found.value(QStringLiteral("classType"))},
            {QStringLiteral("study"), found.value(QStringLiteral("study"))},
            {QStringLiteral("isFree"), found.value(QStringLiteral("isFree")).toInt() == 1 ? 1 : 0}};
}

// Each column computes its cell from the row, so a changed row needs no separate display text. An
// exempt cycle still shows its cost and what was paid; only the remaining amount gives way to the
// word for exempt.
QList<CashierTableModel::Column> cycleColumns()
{
    return {
        {QStringLiteral("الدورة"), [](const Row &row) -> QString { return text(row, "title"); }},
        {QStringLiteral("المدرس / المادة"),
         [](const Row &row) -> QString { return text(row, "teacher") + QStringLiteral(" / ") + text(row, "subject"); }},
        {QStringLiteral("التكلفة"), [](const Row &row) -> QString { return money(row, "cost"); }, true},
        {QStringLiteral("المدفوع"), [](const Row &row) -> QString { return money(row, "paid"); }, true},
        {QStringLiteral("المتبقي"),
         [](const Row &row) -> QString { return isFree(row) ? QStringLiteral("معفي") : money(row, "remaining"); },
         true},
    };
}

// The first page of the receipt as the screen shows it, on the paper it prints on, painted by its
// builder larger than shown: made smaller, it is smoother than painted small.
QImage receiptPage(const DocumentBuilder &build, PaperSize paper)
{
    PageImages pages(144);
    // The builder is tested before it is called, since calling an empty function would throw. No
    // builder, a failed build or no page all give a null image, which fitReceiptPage leaves
    // undrawn.
    if (!build || !build(pages, paper) || pages.pageCount() < 1)
        return {};
    return pages.pages().first();
}

} // namespace

// Members are initialised in the order the header declares them, not the order written here.
// m_cycles must stay declared before m_cyclesView, because the view is built on that model.
Cashier::Cashier(QWidget *parent)
    : QWidget(parent)
    , m_reader(new CardReaderListener(this))
    , m_searchTimer(new QTimer(this))
    , m_search(new QLineEdit(this))
    , m_resultsView(new QListWidget(this))
    , m_notice(cashierLabel(this, QStringLiteral("noticeLabel")))
    , m_studentPanel(new QWidget(this))
    , m_studentName(cashierLabel(this, QStringLiteral("studentName")))
    , m_studentInfo(cashierLabel(this, QStringLiteral("studentInfo")))
    , m_noCycles(cashierLabel(this, QStringLiteral("noCycles")))
    , m_cycles(new CashierTableModel(cycleColumns(), this))
    , m_cyclesView(makeCashierTable(m_cycles, QStringLiteral("cyclesTable"), this))
    , m_payBar(new QWidget(this))
    , m_amount(new QLineEdit(this))
    , m_currency(cashierLabel(this, QStringLiteral("currencyLabel")))
    , m_method(new QComboBox(this))
    , m_receiptPanel(new QWidget(this))
    , m_receiptTitle(cashierLabel(this, QStringLiteral("receiptTitle")))
    , m_receiptImage(new QLabel(this))
    , m_hints(hintBar(this))
{
    setObjectName(QStringLiteral("Cashier"));
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("أمين الصندوق"), this);
    auto *tillButton =
        new QPushButton(QStringLiteral("صندوق اليوم (") + isolateLtr(QStringLiteral("Ctrl+T")) + QLatin1Char(')'), bar);
    tillButton->setObjectName(QStringLiteral("tillButton"));
    tillButton->setFlat(true);
    tillButton->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the focus with the current stage's widget, so the keyboard flow
    // goes on undisturbed.
    tillButton->setFocusPolicy(Qt::NoFocus);
    connect(tillButton, &QPushButton::clicked, this, &Cashier::openTill);
    bar->actionsLayout()->addWidget(tillButton);
    outer->addWidget(bar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(24, 16, 24, 8);
    body->setSpacing(24);
    outer->addLayout(body, 1);

    // The right column: the search, the student and the cycles, the amount.
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    body->addLayout(column, 3);

    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("مرّر بطاقة الطالب أو اكتب اسمه"));
    m_search->setMinimumHeight(40);
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_resultsView->setObjectName(QStringLiteral("resultsList"));
    // The list never takes the focus: typing stays in the search field, and eventFilter turns its
    // Up and Down keys into moves of the list's current row.
    m_resultsView->setFocusPolicy(Qt::NoFocus);
    m_resultsView->setMaximumHeight(260);
    m_resultsView->hide();
    column->addWidget(m_resultsView);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #C62828; font-weight: bold;"));
    m_notice->hide();
    column->addWidget(m_notice);

    auto *student = new QVBoxLayout(m_studentPanel);
    student->setContentsMargins(0, 8, 0, 0);
    student->setSpacing(6);
    QFont nameFont = m_studentName->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(22);
    m_studentName->setFont(nameFont);
    student->addWidget(m_studentName);
    student->addWidget(m_studentInfo);
    m_noCycles->setText(QStringLiteral("الطالب غير مشترك في أي دورة"));
    student->addWidget(m_noCycles);
    m_cyclesView->setMinimumHeight(180);
    student->addWidget(m_cyclesView, 1);

    auto *pay = new QHBoxLayout(m_payBar);
    pay->setContentsMargins(0, 4, 0, 0);
    auto *amountCaption = cashierLabel(m_payBar, QStringLiteral("amountCaption"));
    amountCaption->setText(QStringLiteral("المبلغ"));
    pay->addWidget(amountCaption);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setMinimumHeight(38);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    pay->addWidget(m_amount, 2);
    pay->addWidget(m_currency);
    m_method->setObjectName(QStringLiteral("methodBox"));
    m_method->addItem(QStringLiteral("نقداً"));
    m_method->addItem(QStringLiteral("فيزا"));
    m_method->setMinimumHeight(38);
    pay->addWidget(m_method, 1);
    // The pay bar lives inside the student panel, so hiding the panel hides it too; setStage shows
    // it on its own only while an amount is entered.
    student->addWidget(m_payBar);
    m_payBar->hide();
    column->addWidget(m_studentPanel, 1);
    m_studentPanel->hide();
    // With the student panel hidden, this stretch takes the spare height and keeps the search
    // field at the top. Once the panel shows, its stretch factor of 1 wins the space.
    column->addStretch();

    // The left column: the receipt of the payment just recorded.
    auto *receipt = new QVBoxLayout(m_receiptPanel);
    receipt->setContentsMargins(0, 0, 0, 0);
    m_receiptTitle->setAlignment(Qt::AlignCenter);
    receipt->addWidget(m_receiptTitle);
    m_receiptImage->setObjectName(QStringLiteral("receiptImage"));
    // The label also shows the outcome's message when no receipt could be made; plain text keeps
    // characters such as "<" in it from being read as markup.
    m_receiptImage->setTextFormat(Qt::PlainText);
    m_receiptImage->setAlignment(Qt::AlignCenter);
    m_receiptImage->setStyleSheet(QStringLiteral("border: 1px solid #BDBDBD; background: white;"));
    m_receiptImage->installEventFilter(this); // the roll is fitted to the box's height
    receipt->addWidget(m_receiptImage, 1);
    m_receiptPanel->hide();
    body->addWidget(m_receiptPanel, 2);

    outer->addWidget(m_hints);

    // Each change of the text restarts the timer, so a name typed quickly causes one search, 150
    // ms after its last letter, and not one per letter.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &Cashier::search);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_notice->hide();
        m_searchTimer->start();
    });
    // pickResult reads the list's current row, so the clicked item has to become current first.
    connect(m_resultsView, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_resultsView->setCurrentItem(item);
        pickResult();
    });
    // A double click does the same as Enter on the selected cycle.
    connect(m_cyclesView, &QTableView::doubleClicked, this, [this] { fillAmount(); });
    // The amount field can use its own Enter signal because the card reader is disabled while an
    // amount is typed. The search and the cycles get their Enter through onCodeRead instead.
    connect(m_amount, &QLineEdit::returnPressed, this, &Cashier::save);
    connect(m_reader, &CardReaderListener::codeRead, this, &Cashier::onCodeRead);

    // The filter sees the keys before these widgets do. The two panels are in the list because
    // focusStage gives them the focus when no field or table should hold it, and Escape must work
    // from there as well.
    for (QWidget *watched :
         {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_cyclesView), static_cast<QWidget *>(m_amount),
          static_cast<QWidget *>(m_method), static_cast<QWidget *>(m_receiptPanel), m_studentPanel})
        watched->installEventFilter(this);
    m_receiptPanel->setFocusPolicy(Qt::StrongFocus);
    m_studentPanel->setFocusPolicy(Qt::StrongFocus);

    auto shortcut = [this](const QKeySequence &keys, void (Cashier::*action)()) {
        // The keys act only while the focus is in this screen or one of its children. The stage is
        // not checked here: each action tests m_stage itself and returns when it does not apply.
        auto *key = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &Cashier::printReceipt);
    shortcut(QKeySequence(Qt::Key_F2), &Cashier::previewReceipt);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_T), &Cashier::openTill);

    try {
        // The first name typed should not wait for the index.
        DatabaseManager::instance().refreshStudentSearch();
    } catch (const std::exception &error) {
        // A failed refresh is only logged and the screen still opens; search has its own handler
        // for errors.
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
    // Comes last because setStage shows, hides and focuses widgets that must all have been built
    // and laid out by now.
    setStage(Stage::Waiting);
}

// An empty code stands for a plain Enter, any other for a card. What a plain Enter means depends
// on the stage: pick the name, fill in the amount, or nothing once paid, so a repeated Enter after
// saving does not start another payment.
void Cashier::onCodeRead(const QString &code)
{
    switch (m_stage) {
    case Stage::Waiting: {
        // Enter in the search box: a card when the reader typed the code, else the name chosen.
        const QString typed = m_search->text().trimmed();
        // The reader types into the search box like a keyboard, so a real code is found at the end
        // of the text. With "ab" left in the box and 12345 read, "ab12345" ends with the code and
        // counts as a card. A code that does not match the end of the text is treated as Enter on
        // a name.
        if (!code.isEmpty() && (typed.isEmpty() || typed.endsWith(code)))
            readCard(code);
        else
            pickResult();
        return;
    }
    case Stage::Student:
        if (code.isEmpty())
            fillAmount();
        else
            readCard(code);
        return;
    case Stage::Paid:
        if (!code.isEmpty())
            readCard(code);
        return;
    case Stage::Amount:
        return;
    }
}

void Cashier::readCard(const QString &code)
{
    // The code typed by the reader also started the search timer. Left running, it could search
    // for the digits as a name after a failed lookup.
    m_searchTimer->stop();
    Rows found;
    try {
        found = cashier::studentsByCode(code);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        tell(QStringLiteral("حدث خطأ ما"));
        // A failed lookup changes neither the stage nor the student on screen.
        return;
    }
    if (found.isEmpty()) {
        // Never a student whose phone happens to hold the digits: an unknown card is said to be one.
        backToWaiting();
        // The notice is filled after backToWaiting, which would hide it. It then stays until the
        // search text changes, a student is shown or the screen is reset.
        const QString message = QStringLiteral("لا يوجد طالب بهذه البطاقة: ") + isolateLtr(code);
        m_notice->setText(message);
        m_notice->show();
        tell(message);
        return;
    }
    // When the lookup returns several students, the first one is shown.
    showStudent(found.first());
}

// Runs from the timer, and also directly from pickResult and eventFilter when a key arrives before
// the timer has fired. Row i of the list belongs to m_results.at(i), so both are cleared and
// filled together. An empty query or a stage other than Waiting just hides the list.
void Cashier::search()
{
    m_searchTimer->stop();
    const QString query = m_search->text().trimmed();
    m_results.clear();
    m_resultsView->clear();
    if (m_stage != Stage::Waiting || query.isEmpty()) {
        m_resultsView->hide();
        return;
    }
    try {
        m_results = DatabaseManager::instance().getStudents(query, QStringLiteral("search"), {}, kResultsShown);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
    }
    for (const Row &row : std::as_const(m_results)) {
        auto *item = new QListWidgetItem(text(row, "stud_name") + QStringLiteral("  —  ") +
                                         isolateLtr(text(row, "class")) + QStringLiteral(" / ") +
                                         text(row, "classType") + QStringLiteral(" / ") + text(row, "study"));
        // Without AlignAbsolute, Qt mirrors AlignRight in a right-to-left layout and the names
        // would end up on the left.
        item->setTextAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        m_resultsView->addItem(item);
    }
    // This line of text has no entry in m_results; the range check in pickResult keeps it from
    // being chosen as a student.
    if (m_results.isEmpty())
        m_resultsView->addItem(QStringLiteral("لا يوجد طالب بهذا الاسم"));
    else
        m_resultsView->setCurrentRow(0);
    m_resultsView->show();
}

// Stops at both ends instead of wrapping: with three results, Down on row 2 gives min(3, 2) = 2
// and Up on row 0 stays at 0. The empty case must return first, because std::clamp needs an upper
// bound that is not below the lower one.
void Cashier::moveResult(int step)
{
    if (m_results.isEmpty())
        return;
    const int row = std::clamp(m_resultsView->currentRow() + step, 0, int(m_results.size()) - 1);
    m_resultsView->setCurrentRow(row);
}

void Cashier::pickResult()
{
    // A timer still running means the list belongs to an earlier text. Searching now makes Enter
    // choose from the results for what is typed.
    if (m_searchTimer->isActive())
        search();
    const int row = m_resultsView->currentRow();
    if (row < 0 || row >= m_results.size())
        return;
    showStudent(fromSearchRow(m_results.at(row)));
}

// Starts a student afresh, from any stage. The previous payment and receipt are dropped first, so
// nothing of the last student can be printed under the new one. The cycles are loaded before
// setStage, which focuses the table if it has rows and the panel if it has none.
void Cashier::showStudent(const Row &student)
{
    m_student = student;
    m_payId.reset();
    m_receipt = {};
    m_studentName->setText(text(student, "fullname"));
    m_studentInfo->setText(
        QStringLiteral("الصف: ") + isolateLtr(text(student, "class")) + QStringLiteral("   الشعبة: ") +
        isolateLtr(text(student, "classType")) + QStringLiteral("   الدراسة: ") + text(student, "study") +
        (student.value(QStringLiteral("isFree")).toInt() == 1 ? QStringLiteral("   (معفي)") : QString()));
    // Blocked signals keep this clearing from counting as typing, which would hide the notice and
    // restart the search timer.
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_resultsView->hide();
    m_notice->hide();
    m_amount->clear();
    loadCycles(std::nullopt);
    setStage(Stage::Student);
}

// Reloads the table and selects a row. With keepCycle it is that cycle, so the selection survives
// a payment; without it, the first cycle that still owes money. For remaining amounts of 0, exempt
// and 15000 the third row is selected. If nothing matches, the first row is; with no rows, nothing
// is selected.
void Cashier::loadCycles(std::optional<qint64> keepCycle)
{
    Rows rows;
    try {
        rows = cashier::cycles(m_student.value(QStringLiteral("stud_id")).toLongLong());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        tell(QStringLiteral("حدث خطأ ما"));
    }
    m_cycles->setRows(rows);
    m_noCycles->setVisible(rows.isEmpty());
    m_cyclesView->setVisible(!rows.isEmpty());
    int selected = rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 cycle = rows.at(i).value(QStringLiteral("cycle_id")).toLongLong();
        if (keepCycle ? cycle == *keepCycle : remaining(rows.at(i)) > 0) {
            selected = i;
            break;
        }
    }
    if (selected >= 0)
        m_cyclesView->setCurrentIndex(m_cycles->index(selected, 0));
}

// Opens the amount entry for the selected cycle. It works from every stage but Waiting, so a
// double click on a cycle after a payment begins the next one for the same student. A settled or
// exempt cycle leaves the field empty but still lets an amount be typed.
void Cashier::fillAmount()
{
    const QModelIndex current = m_cyclesView->currentIndex();
    if (m_stage == Stage::Waiting || !current.isValid())
        return;
    const Row &row = m_cycles->rows().at(current.row());
    const double owed = remaining(row);
    m_amount->setText(owed > 0 ? amountText(owed) : QString());
    // The suggested amount is selected whole, so typing a partial payment replaces it instead of
    // adding digits to it.
    m_amount->selectAll();
    const QString currency = text(row, "currency");
    m_currency->setText(currency.isEmpty() ? QStringLiteral("د.ع") : currency);
    // Each entry starts at the first method, cash, whatever the last payment used.
    m_method->setCurrentIndex(0);
    setStage(Stage::Amount);
}

// Checks the fields, then the academic year, and only then records. Each early return after the
// first leaves the stage at Amount with the text intact, so Enter tries again.
void Cashier::save()
{
    const QModelIndex current = m_cyclesView->currentIndex();
    if (m_stage != Stage::Amount || !current.isValid())
        return;
    const Row row = m_cycles->rows().at(current.row());
    const PaymentFields fields{text(m_student, "stud_id"), text(row, "cycle_id"), m_amount->text(), m_currency->text(),
                               m_method->currentText()};
    if (const QString problem = paymentFieldsProblem(fields); !problem.isEmpty()) {
        tell(problem);
        return;
    }
    if (!academicYearReady(this)) {
        // The check was given this screen as its parent and may have moved the focus, so the
        // amount field takes it back.
        focusStage();
        return;
    }
    const PaymentAttempt attempt = recordPayment(fields);
    if (!attempt.saved()) {
        // What was typed stays, so the user can correct it and press Enter again.
        tell(attempt.message);
        return;
    }
    // m_payId is set before showReceipt, which dereferences it. The cycles are reloaded so that
    // paid and remaining include this payment, with the same cycle still selected. The message
    // comes after setStage because tell focuses the widget of the current stage, which should be
    // Paid by then.
    m_payId = attempt.payId;
    loadCycles(row.value(QStringLiteral("cycle_id")).toLongLong());
    showReceipt();
    setStage(Stage::Paid);
    tell(attempt.message);
}

// Needs m_payId to be set. The old receipt, page and picture are cleared first, so an early return
// shows none of the previous payment.
void Cashier::showReceipt()
{
    m_receipt = {};
    m_receiptPage = QImage();
    m_receiptImage->clear();
    const std::optional<Row> payment = DatabaseManager::instance().getPaymentDetails(*m_payId);
    m_receiptTitle->setText(QStringLiteral("تم حفظ الدفع رقم ") + isolateLtr(QString::number(*m_payId)));
    if (!payment)
        return;
    // The qualifier is needed: inside the class, the plain name would find the member
    // printReceipt, which takes no arguments and sends the receipt to the printer. This one
    // returns the outcome with the builder that the screen, the preview and the printer all use.
    m_receipt = calvetra::printReceipt(*payment);
    if (!m_receipt.ok()) {
        m_receiptImage->setText(m_receipt.message());
        return;
    }
    showReceiptPage();
}

// Ctrl+P arrives in every stage, hence the check. The receipt is printed from its builder, not
// from the scaled picture on screen.
void Cashier::printReceipt()
{
    if (m_stage != Stage::Paid)
        return;
    if (!m_receipt.ok() || !m_receipt.build) {
        tell(m_receipt.message().isEmpty() ? QStringLiteral("لا توجد فاتورة للطباعة") : m_receipt.message());
        return;
    }
    // The paper last chosen in a receipt's preview, which may have changed since the receipt was made.
    switch (DefaultPrinter::print(m_receipt.build, m_receipt.fileName, receiptPaper())) {
    case DefaultPrinter::Result::Printed:
        tell(QStringLiteral("تم إرسال الفاتورة إلى الطابعة"));
        break;
    case DefaultPrinter::Result::NoPrinter:
        tell(QStringLiteral("لا توجد طابعة افتراضية، اضغط ") + isolateLtr(QStringLiteral("F2")) +
             QStringLiteral(" لمعاينة الفاتورة وطباعتها"));
        break;
    case DefaultPrinter::Result::Failed:
        tell(QStringLiteral("تعذرت طباعة الفاتورة، اضغط ") + isolateLtr(QStringLiteral("F2")) +
             QStringLiteral(" لمعاينتها"));
        break;
    }
}

// Repaints the page for the paper now chosen. The paper is kept beside the page because
// fitReceiptPage scales by it on later resizes without building the page again.
void Cashier::showReceiptPage()
{
    m_receiptPaper = receiptPaper();
    m_receiptPage = receiptPage(m_receipt.build, m_receiptPaper);
    fitReceiptPage();
}

// Scales from the page as painted, not from the picture shown, so repeated resizes do not blur it
// further. For a roll in a box 700 high, the limit is 420 by 692: a page of 640 by 1600 keeps its
// shape and becomes about 277 by 692. In a very low box the height limit stays at 200.
void Cashier::fitReceiptPage()
{
    if (m_receiptPage.isNull())
        return;
    // A sheet at the width it always had; the narrow, long roll as tall as the box.
    const QImage shown = m_receiptPaper == PaperSize::Roll80
                             ? m_receiptPage.scaled(QSize(420, qMax(200, m_receiptImage->height() - 8)),
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : m_receiptPage.scaledToWidth(420, Qt::SmoothTransformation);
    m_receiptImage->setPixmap(QPixmap::fromImage(shown));
}

void Cashier::previewReceipt()
{
    if (m_stage != Stage::Paid || !m_receipt.ok())
        return;
    // The preview gets its own copy with the current paper set; m_receipt keeps the values it was
    // made with.
    PrintOutcome shown = m_receipt;
    shown.paper = receiptPaper();
    Route *route = SlideRightRoute(new ShowPDF(shown));
    // The paper may have been changed in the preview: the receipt shown here follows.
    connect(route, &Route::closed, this, [this] {
        // The stage is tested again when the preview closes, as the receipt must still be the one
        // on screen. The connection below is made second and so runs after this one.
        if (m_stage == Stage::Paid && m_receipt.ok())
            showReceiptPage();
    });
    connect(route, &Route::closed, this, &Cashier::refocusLater);
}

// Ignored while an amount is being entered, so the entry keeps its text and the focus.
void Cashier::openTill()
{
    if (m_stage == Stage::Amount)
        return;
    Route *route = SlideRightRoute(new Till);
    connect(route, &Route::closed, this, &Cashier::refocusLater);
}

// Forgets the student, the payment and the results, then waits again. A search still pending does
// no harm to the empty screen: it finds no text and hides the list.
void Cashier::backToWaiting()
{
    m_student.clear();
    m_payId.reset();
    m_receipt = {};
    m_cycles->setRows({});
    m_search->blockSignals(true);
    m_search->clear();
    m_search->blockSignals(false);
    m_results.clear();
    m_resultsView->hide();
    m_notice->hide();
    m_amount->clear();
    setStage(Stage::Waiting);
}

// The one place that changes m_stage after construction, so the visible panels, the reader, the
// hints and the focus cannot drift apart. The student panel stays up through Student, Amount and
// Paid; the search field shows only in Waiting.
void Cashier::setStage(Stage stage)
{
    m_stage = stage;
    m_studentPanel->setVisible(stage != Stage::Waiting);
    m_search->setVisible(stage == Stage::Waiting);
    m_payBar->setVisible(stage == Stage::Amount);
    m_receiptPanel->setVisible(stage == Stage::Paid);
    // Amounts are typed as fast as cards are read; only the amount field may take them then.
    m_reader->setEnabled(stage != Stage::Amount);
    const QString escape = QStringLiteral("Esc");
    switch (stage) {
    case Stage::Waiting:
        setHints(m_hints,
                 {QStringLiteral("مرّر البطاقة"), keyHint(QStringLiteral("Enter"), QStringLiteral("اختيار الاسم")),
                  keyHint(QStringLiteral("↑ ↓"), QStringLiteral("التنقل بين الأسماء")),
                  keyHint(QStringLiteral("Ctrl+T"), QStringLiteral("صندوق اليوم")),
                  keyHint(QStringLiteral("Esc"), QStringLiteral("رجوع"))});
        break;
    case Stage::Student:
        setHints(m_hints, {keyHint(QStringLiteral("Enter"), QStringLiteral("المبلغ المتبقي")),
                           keyHint(QStringLiteral("↑ ↓"), QStringLiteral("اختيار الدورة")),
                           keyHint(escape, QStringLiteral("بطاقة جديدة"))});
        break;
    case Stage::Amount:
        setHints(m_hints, {keyHint(QStringLiteral("Enter"), QStringLiteral("حفظ الدفع")),
                           keyHint(QStringLiteral("Tab"), QStringLiteral("طريقة الدفع")),
                           keyHint(escape, QStringLiteral("إلغاء وبطاقة جديدة"))});
        break;
    case Stage::Paid:
        setHints(m_hints, {keyHint(QStringLiteral("Ctrl+P"), QStringLiteral("طباعة الفاتورة")),
                           keyHint(QStringLiteral("F2"), QStringLiteral("معاينة الفاتورة")),
                           keyHint(escape, QStringLiteral("بطاقة جديدة"))});
        break;
    }
    focusStage();
}

// Waiting uses the search field, the default here. A student without cycles has no table to focus,
// so the panel takes the keys and Escape still works.
void Cashier::focusStage()
{
    QWidget *target = m_search;
    if (m_stage == Stage::Student)
        target = m_cycles->rowCount() > 0 ? static_cast<QWidget *>(m_cyclesView) : m_studentPanel;
    else if (m_stage == Stage::Amount)
        target = m_amount;
    else if (m_stage == Stage::Paid)
        target = m_receiptPanel;
    // The navigator focuses the screen itself when it opens or comes back to it.
    setFocusProxy(target);
    target->setFocus();
}

// With this screen as the timer's context, the call is dropped if the screen is destroyed before
// it runs.
void Cashier::refocusLater()
{
    // The navigator focuses the route below once the closed screen is gone; the stage's widget
    // takes it after that.
    QTimer::singleShot(0, this, &Cashier::focusStage);
}

// Shows the message and then gives the focus back to the stage's widget, so the next key lands
// where the user was working.
void Cashier::tell(const QString &message)
{
    showMessage(message, this);
    focusStage();
}

// Returning true keeps a key from the watched widget. Arrow keys on the cycles carry no printable
// text and pass through to move the selection, and Enter in the amount field passes through to its
// returnPressed signal.
bool Cashier::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: it goes on to the base class below and reaches the label as
    // usual.
    if (watched == m_receiptImage && event->type() == QEvent::Resize)
        fitReceiptPage();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Escape leaves the student here; only from an empty wait does it close the screen.
    const bool escapeHere = key->key() == Qt::Key_Escape && (m_stage != Stage::Waiting || !m_search->text().isEmpty());
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override tells Qt to deliver Escape as an ordinary key press instead of
        // triggering a shortcut bound to it. That key press then reaches the branch below, which
        // resets the screen.
        if (escapeHere)
            event->accept();
        return false;
    }
    if (escapeHere) {
        backToWaiting();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
        // A pending search runs first, so the arrow moves within the results for the text now
        // typed. That search selects row 0, and Down then goes on to row 1.
        if (m_searchTimer->isActive())
            search();
        moveResult(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    }
    // Enter of the search and the cycles acts once the key is let go, when the card reader has told
    // a code from a hand on the keyboard.
    if (enter && (watched == m_search || watched == m_cyclesView))
        return true;
    // Enter on the payment method saves too, so after Tab to the method the user need not go back
    // to the amount.
    if (enter && watched == m_method) {
        save();
        return true;
    }
    // Letters on the cycles would jump to another row; they belong to the reader.
    if (watched == m_cyclesView && !key->text().isEmpty() && key->text().at(0).isPrint())
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace calvetra
