/*
 * Lists the expenses as cards and adds, edits and deletes them through dialogs, writing straight
 * to the database and reading the whole list again afterwards. Adding and editing share one dialog
 * and one save path, told apart by whether an id is given. What is typed lives in m_category,
 * m_amount and m_description rather than in the dialog, so it outlasts a refused or failed save
 * and is cleared only after a successful one. m_rows mirrors the list's model, which lets a
 * clicked row number find its expense.
 */
#include "expenses/ExpensesManage.h"

#include "common/AppBar.h"
#include "common/CardList.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "db/DatabaseManager.h"
#include "expenses/ExpenseCard.h"
#include "shell/Theme.h"
#include "text/Numbers.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
constexpr int kFabSize = 56;

void logError(const std::exception &error)
{
    // noquote prints the message as it is; otherwise qDebug would put it in quotes and escape
    // characters in it.
    qDebug().noquote() << QStringLiteral("error=") + QString::fromUtf8(error.what());
}
} // namespace

ExpensesManage::ExpensesManage(QWidget *parent)
    : QWidget(parent)
    , m_list(new CardListView(this))
    , m_add(new QToolButton(this))
{
    setObjectName(QStringLiteral("ExpensesManage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("أدارة المصاريف"), this);
    bar->addRefreshAction([this] { getData(); });
    layout->addWidget(bar);
    // Cards with a description are taller; expenses stay few enough to measure each one.
    m_list->setUniformItemSizes(false);
    m_list->setCardDelegate(new ExpenseCard(m_list));
    layout->addWidget(m_list, 1);
    // The row number is a position in m_rows, which getData hands unchanged to the model. It is
    // checked against the list before use.
    connect(m_list, &CardListView::buttonClicked, this, [this](const QString &id, int row) {
        if (row < 0 || row >= m_rows.size())
            return;
        const Row &expense = m_rows.at(row);
        // The id is taken out by value, because expense refers into m_rows and a save or deletion
        // further down replaces those rows.
        const qint64 expenseId = expense.value(QStringLiteral("expense_id")).toLongLong();
        if (id == QLatin1String("edit")) {
            const QVariant description = expense.value(QStringLiteral("description"));
            _showExpenseDialog(expenseId, expense.value(QStringLiteral("category")).toString(),
                               editableNumber(expense.value(QStringLiteral("amount"))),
                               description.isNull() ? QString() : description.toString());
        } else if (id == QLatin1String("delete")) {
            _deleteExpense(expenseId);
        }
    });

    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setIcon(AppBar::glyph(QStringLiteral("add"), Qt::white));
    m_add->setIconSize(QSize(26, 26));
    m_add->setFixedSize(kFabSize, kFabSize);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setToolTip(QStringLiteral("إضافة مصروف"));
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                             .arg(Theme::primary().name()));
    // Without arguments the dialog opens for a new expense.
    connect(m_add, &QToolButton::clicked, this, [this] { _showExpenseDialog(); });

    getData();
}

void ExpensesManage::getData()
{
    try {
        // If the query throws, m_rows keeps its old content and the model is not touched, so the
        // previous list stays on screen and the two still match.
        m_rows = DatabaseManager::instance().getAllExpenses();
    } catch (const std::exception &error) {
        logError(error);
        return;
    }
    m_list->rowModel()->setRows(m_rows);
}

void ExpensesManage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button floats outside the layout, 20 pixels from the right and bottom edges: in a window
    // of 800 by 600 it sits at 724, 524. It is raised because the list fills the same corner.
    m_add->move(width() - kFabSize - 20, height() - kFabSize - 20);
    m_add->raise();
}

void ExpensesManage::_showExpenseDialog(std::optional<qint64> id, const QString &category, const QString &amount,
                                        const QString &description)
{
    // Editing replaces whatever was typed before with the expense's own values. Without an id the
    // fields stay as they are, which is how a refused entry comes back for correction.
    if (id) {
        m_category = category;
        m_amount = amount;
        m_description = description;
    }
    // The dialog is on the stack and owns its child widgets, so everything built below goes away
    // when the method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("expenseDialog"));
    const QString title = id ? QStringLiteral("تعديل مصروف") : QStringLiteral("إضافة مصروف");
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setMinimumWidth(380);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto *heading = plainLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    // The fields are filled before their signals are connected, so this first text does not write
    // back into the members.
    auto *categoryField = new QLineEdit(m_category, &dialog);
    categoryField->setObjectName(QStringLiteral("categoryField"));
    categoryField->setPlaceholderText(QStringLiteral("نوع المصروف"));
    auto *amountField = new QLineEdit(m_amount, &dialog);
    amountField->setObjectName(QStringLiteral("amountField"));
    amountField->setPlaceholderText(QStringLiteral("المبلغ"));
    amountField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // In a right-to-left dialog a plain AlignRight is mirrored to the left; AlignAbsolute keeps it
    // on the right.
    for (QLineEdit *field : {categoryField, amountField})
        field->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    auto *descriptionField = new QPlainTextEdit(m_description, &dialog);
    descriptionField->setObjectName(QStringLiteral("descriptionField"));
    descriptionField->setPlaceholderText(QStringLiteral("الوصف"));
    // Tab moves on to the next field, as everywhere else in the form.
    descriptionField->setTabChangesFocus(true);
    const int lineHeight = descriptionField->fontMetrics().lineSpacing();
    // Fixes the height at three lines plus 16 pixels for the frame and margins: a line spacing of
    // 20 gives 76.
    descriptionField->setFixedHeight(3 * lineHeight + 16);
    const std::pair<QString, QWidget *> fields[] = {{QStringLiteral("نوع المصروف"), categoryField},
                                                    {QStringLiteral("المبلغ"), amountField},
                                                    {QStringLiteral("الوصف"), descriptionField}};
    for (const auto &[label, widget] : fields) {
        layout->addWidget(plainLabel(label, &dialog));
        layout->addWidget(widget);
    }
    // Each change goes straight into the members, so the text is kept however the dialog is
    // closed.
    connect(categoryField, &QLineEdit::textChanged, this, [this](const QString &text) { m_category = text; });
    connect(amountField, &QLineEdit::textChanged, this, [this](const QString &text) { m_amount = text; });
    connect(descriptionField, &QPlainTextEdit::textChanged, this,
            [this, descriptionField] { m_description = descriptionField->toPlainText(); });

    auto *save = new QPushButton(QStringLiteral("حفظ"), &dialog);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setProperty("raised", true);
    save->setMinimumHeight(36);
    // Saving just closes the dialog as accepted; the amount is checked afterwards in saveExpense.
    connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addSpacing(8);
    layout->addWidget(save);

    if (execDialog(&dialog) == QDialog::Accepted)
        saveExpense(id);
}

// Inserts without an id and updates with one. Every path that does not succeed returns before
// clearFields, so the typed values remain.
void ExpensesManage::saveExpense(std::optional<qint64> id)
{
    // An amount that is not a number is refused; the typed values stay for the next dialog.
    const std::optional<double> amount = parseNumber(m_amount);
    if (!amount) {
        showMessage(QStringLiteral("يرجى إدخال رقم صحيح"), this);
        return;
    }
    // The parsed number is stored, not the text that was typed.
    const QVariantMap values{{QStringLiteral("category"), m_category},
                             {QStringLiteral("amount"), *amount},
                             {QStringLiteral("description"), m_description}};
    const QString failed = id ? QStringLiteral("لم يتم حفظ التعديلات") : QStringLiteral("لم يتم حفظ بنجاح");
    try {
        // For a new expense the missing id stops the condition before updateExpense is called. For
        // an edit, 0 means that no row was changed.
        if (id && DatabaseManager::instance().updateExpense(*id, values) == 0) {
            // The expense is gone (deleted meanwhile, or the list was stale): show what is left.
            showMessage(failed, this);
            getData();
            return;
        }
        if (!id)
            DatabaseManager::instance().insertExpense(values);
    } catch (const std::exception &error) {
        logError(error);
        showMessage(failed, this);
        return;
    }
    showMessage(id ? QStringLiteral("تم التعديل بنجاح") : QStringLiteral("تم ألاضافة بنجاح"), this);
    // Cleared only now that the write went through, so the next new expense starts with empty
    // fields.
    clearFields();
    getData();
}

void ExpensesManage::clearFields()
{
    m_category.clear();
    m_amount.clear();
    m_description.clear();
}

// Asks first, then deletes by id and not by row, so the right expense is meant even if the list
// changes while the dialog is open.
void ExpensesManage::_deleteExpense(qint64 expenseId)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("deleteExpenseDialog"));
    dialog.setWindowTitle(QStringLiteral("تأكيد الحذف"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto *heading = plainLabel(QStringLiteral("تأكيد الحذف"), &dialog);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    layout->addWidget(plainLabel(QStringLiteral("هل أنت متأكد أنك تريد حذف هذا المصروف؟"), &dialog));
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("إلغاء"), &dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    auto *confirm = new QPushButton(QStringLiteral("حذف"), &dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; font-weight: bold; }"));
    confirm->setFlat(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Closing the window counts as a rejection too, so only the confirm button gets past this
    // point.
    if (execDialog(&dialog) != QDialog::Accepted)
        return;

    int deleted = 0;
    try {
        // The count tells a real deletion from one that found nothing; an exception is reported
        // separately and leaves the list as it was.
        deleted = DatabaseManager::instance().deleteExpense(expenseId);
    } catch (const std::exception &error) {
        logError(error);
        showMessage(QStringLiteral("لم يتم حذف بنجاح"), this);
        return;
    }
    // No row deleted means the list showed an expense that is no longer there.
    showMessage(deleted > 0 ? QStringLiteral("تم الحذف بنجاح") : QStringLiteral("لم يتم حذف بنجاح"), this);
    // Read again even when nothing was deleted, so that a card whose expense is gone disappears.
    getData();
}

} // namespace calvetra
