/*
 * Builds the payment form and takes one payment through it. The constructor fills the form first,
 * loading the cycles, showing the chosen one's details and setting up the student picker, and
 * connects the signals afterwards so that filling triggers none of them. Choosing a cycle updates
 * m_cycleId, m_cycleRow and the currency together, and save reads m_cycleId, not the combo box, so
 * the same path serves a cycle given by the caller. Saving runs from the field checks through the
 * academic year and the subscription question to recordPayment; a refusal on the way leaves the
 * form as it was.
 */
#include "payments/Pay_Add.h"

#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/LeaveGuard.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/SaveGuard.h"
#include "db/DatabaseManager.h"
#include "payments/PayPainting.h"
#include "payments/PaymentEntry.h"
#include "settings/Preferences.h"
#include "students/StudentChoice.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace calvetra {

namespace {
QString text(const Row &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// AlignAbsolute pins the text to the right of the screen; without it Qt mirrors AlignRight to the
// left in a right-to-left layout.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    return label;
}
} // namespace

// An empty cycleId means the user chooses: m_cycleGiven is false and the combo box is shown. This
// is settled once, because loadCycles later fills m_cycleId, which could then no longer tell the
// two cases apart.
Pay_Add::Pay_Add(const QString &studentId, const QString &cycleId, QWidget *parent)
    : QWidget(parent)
    , m_cycleGiven(!cycleId.isEmpty())
    , m_cycleId(cycleId)
    , m_cycleBox(new QComboBox(this))
    , m_cycleDetails(new QWidget(this))
    , m_cycleText(plainLabel(this))
    , m_students(new students::StudentPicker(this))
    , m_amount(new QLineEdit(this))
    , m_currency(new QLineEdit(this))
    , m_method(new QComboBox(this))
    , m_saveArea(new QStackedWidget(this))
    , m_save(new QPushButton(QStringLiteral("حفظ"), this))
{
    setObjectName(QStringLiteral("Pay_Add"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppBar(QStringLiteral("أضافة دفع"), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto *column = new QWidget(scroll);
    auto *centre = new QHBoxLayout(column);
    auto *form = new QVBoxLayout;
    form->setSpacing(6);
    form->setContentsMargins(0, 16, 0, 24);
    // The stretches 1, 4 and 1 give the form about four sixths of the width and keep it centred:
    // roughly 800 of 1200 pixels.
    centre->addStretch(1);
    centre->addLayout(form, 4);
    centre->addStretch(1);

    m_cycleBox->setObjectName(QStringLiteral("cycleBox"));
    m_cycleBox->setMinimumHeight(34);
    auto *cycleCaption = caption(QStringLiteral(": الدورات"), column);
    form->addWidget(cycleCaption);
    form->addWidget(m_cycleBox);

    m_cycleDetails->setObjectName(QStringLiteral("cycleDetails"));
    auto *details = new QVBoxLayout(m_cycleDetails);
    details->setContentsMargins(0, 4, 0, 4);
    details->addWidget(rule(m_cycleDetails));
    m_cycleText->setObjectName(QStringLiteral("cycleText"));
    m_cycleText->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_cycleText->setWordWrap(true);
    details->addWidget(m_cycleText);
    details->addWidget(rule(m_cycleDetails));
    form->addWidget(m_cycleDetails);

    form->addWidget(m_students);

    form->addWidget(caption(QStringLiteral("المبلغ"), column));
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setMinimumHeight(34);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->addAction(paypaint::icon(QStringLiteral("money"), QColor(0x61, 0x61, 0x61)), QLineEdit::LeadingPosition);
    form->addWidget(m_amount);

    form->addWidget(caption(QStringLiteral("العملة"), column));
    m_currency->setObjectName(QStringLiteral("currencyField"));
    m_currency->setReadOnly(true);
    m_currency->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_currency->setMinimumHeight(34);
    form->addWidget(m_currency);

    form->addWidget(caption(QStringLiteral(": نوع الدفع"), column));
    m_method->setObjectName(QStringLiteral("methodBox"));
    m_method->setMinimumHeight(34);
    m_method->addItem(QStringLiteral("نقداً"));
    m_method->addItem(QStringLiteral("فيزا"));
    form->addWidget(m_method);

    form->addSpacing(12);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("raised", true);
    m_save->setMinimumHeight(40);
    m_save->setCursor(Qt::PointingHandCursor);
    auto *progress = new QWidget(m_saveArea);
    auto *progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(new ProgressIndicator(progress, 32), 0, Qt::AlignCenter);
    // The order of these two pages matters: setBusy picks them by index, 0 for the button and 1
    // for the progress indicator. The fixed height below keeps the form from shifting when they
    // swap.
    m_saveArea->addWidget(m_save);
    m_saveArea->addWidget(progress);
    m_saveArea->setFixedHeight(44);
    form->addWidget(m_saveArea);
    form->addStretch(1);
    scroll->setWidget(column);

    // Opening: the last amount typed, the cycle's currency and cash.
    const QString lastMoney = Preferences::value(Preferences::kLastMoney);
    if (!lastMoney.isNull())
        m_amount->setText(lastMoney);
    m_method->setCurrentIndex(0);

    cycleCaption->setVisible(!m_cycleGiven);
    m_cycleBox->setVisible(!m_cycleGiven);
    loadCycles();
    showCycleDetails();
    if (studentId.isEmpty())
        m_students->offerEveryone();
    else
        m_students->fix(studentId);

    // Adding the first item to an empty combo box makes it current and emits this signal.
    // Connected only now, the handler misses that, which is why loadCycles chooses the first cycle
    // by itself. An index of -1 means no choice and leaves the cycle unchanged.
    connect(m_cycleBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            chooseCycle(m_cycleBox->itemData(index).toString());
    });
    // The amount is stored at every change and not at saving, so one typed but not saved also
    // comes back at the next opening.
    connect(m_amount, &QLineEdit::textChanged, this,
            [](const QString &value) { Preferences::setValue(Preferences::kLastMoney, value); });
    connect(m_save, &QPushButton::clicked, this, &Pay_Add::save);
    watchForLeaving(this);
}

// Fills m_cycles and sets a starting currency. For a free choice it also makes the first cycle the
// chosen one; for a given cycle it leaves m_cycleRow empty, which is what keeps the details
// hidden.
void Pay_Add::loadCycles()
{
    try {
        m_cycles = DatabaseManager::instance().getData(QStringLiteral("cycles"));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        // When the user was to choose a cycle, this leaves m_cycleId empty and
        // paymentFieldsProblem refuses the save.
        m_cycles.clear();
    }
    if (m_cycleGiven) {
        // A given cycle shows no details; only its currency is taken.
        QString currency;
        for (const Row &row : std::as_const(m_cycles)) {
            if (text(row, "cycle_id") == m_cycleId)
                currency = text(row, "currency");
        }
        m_currency->setText(currency.isEmpty() ? QStringLiteral("د.ع") : currency);
        return;
    }
    // The id travels as the item's data, so two cycles with the same name and subject still lead
    // to different rows.
    for (const Row &row : std::as_const(m_cycles))
        m_cycleBox->addItem(text(row, "fullname") + QStringLiteral(" / ") + text(row, "subject"),
                            text(row, "cycle_id"));
    m_currency->setText(QStringLiteral("د.ع"));
    if (!m_cycles.isEmpty()) {
        m_cycleId = text(m_cycles.first(), "cycle_id");
        m_cycleRow = m_cycles.first();
    }
}

QString Pay_Add::chosenStudent() const
{
    return m_students->chosenId();
}

// m_cycleRow is emptied before the search, so an id that no loaded row carries hides the details
// instead of leaving those of the previous cycle on screen.
void Pay_Add::chooseCycle(const QString &cycleId)
{
    m_cycleId = cycleId;
    m_cycleRow.clear();
    for (const Row &row : std::as_const(m_cycles)) {
        if (text(row, "cycle_id") == cycleId)
            m_cycleRow = row;
    }
    showCycleDetails();
}

// With no row it returns before touching the currency, so the one loadCycles set for a given cycle
// stands.
void Pay_Add::showCycleDetails()
{
    m_cycleDetails->setVisible(!m_cycleRow.isEmpty());
    if (m_cycleRow.isEmpty())
        return;
    // A payment is taken in its cycle's currency, so each currency's totals add like with like.
    const QString currency = text(m_cycleRow, "currency");
    // The fallback keeps the field from being empty, which paymentFieldsProblem would refuse; the
    // field is read-only, so the user could not fill it in.
    m_currency->setText(currency.isEmpty() ? QStringLiteral("د.ع") : currency);
    const Row &row = m_cycleRow;
    const QString date = text(row, "date");
    m_cycleText->setText(QStringList{
        QStringLiteral("رقم الدورة: ") + text(row, "cycle_id"),
        QStringLiteral("الاسم: ") + text(row, "fullname"),
        QStringLiteral("المادة: ") + text(row, "subject"),
        QStringLiteral("التكلفة: ") + TextMoney(row.value(QStringLiteral("cost"))) + QLatin1Char(' ') +
            text(row, "currency"),
        QStringLiteral("النسبة: ") + text(row, "percentage") + QStringLiteral("%"),
        QStringLiteral("التاريخ: ") + isolateLtr(shownDateTime(date)) + QStringLiteral(" - ") + convertToAgoFromDatabase(date),
    }
                             .join(QLatin1Char('\n')));
}

void Pay_Add::setBusy(bool busy)
{
    m_busy = busy;
    m_saveArea->setCurrentIndex(busy ? 1 : 0);
}

bool Pay_Add::confirmUnsubscribed(const QString &studentId)
{
    // A failed check lets the save go on.
    try {
        if (DatabaseManager::instance().isSubscribed(studentId, m_cycleId))
            return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
        return true;
    }
    return askToGoOn(QStringLiteral("الطالب غير مشترك في هذه الدورة. هل تريد حفظ الدفع على أي حال؟"),
                     QStringLiteral("متابعة"), QStringLiteral("notSubscribedDialog"), this);
}

void Pay_Add::save()
{
    // Drops a click that arrives while an earlier save is still running, which could otherwise
    // record the payment twice.
    if (m_busy || SaveGuard::isHeld(m_save))
        return;
    // Only the student named on screen: the picker holds no other.
    const QString studentId = m_students->chosenId();
    // The values are copied before a question is asked, so what was checked is what gets recorded,
    // even if a field changes in between.
    const PaymentFields fields{studentId, m_cycleId, m_amount->text(), m_currency->text(), m_method->currentText()};
    if (const QString problem = paymentFieldsProblem(fields); !problem.isEmpty()) {
        showMessage(problem, this);
        return;
    }
    // The year is tested first, and a missing one skips the subscription question, since
    // recordPayment would refuse the payment anyway.
    if (!academicYearReady(this) || !confirmUnsubscribed(studentId))
        return;

    const SaveGuard guard(m_save);
    setBusy(true);
    const PaymentAttempt attempt = recordPayment(fields);
    // The form stays ready either way, so the user can correct and save again.
    setBusy(false);
    if (attempt.saved())
        markSaved(this);
    showMessage(attempt.message, this);
}

} // namespace calvetra
