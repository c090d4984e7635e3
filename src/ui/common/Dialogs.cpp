/*
 * Builds the confirm and wipe dialogs and runs dialogs modally through one gate, execDialog. That
 * gate fits the wrapping texts first, then either hands the dialog to the installed hook or enters
 * its modal loop. Both routes give back a QDialog result code, so askToGoOn reads its answer the
 * same way in tests and in normal use.
 */
#include "common/Dialogs.h"

#include "common/PlainLabel.h"
#include "shell/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace calvetra {

namespace {
// The one hook shared by setDialogHook and execDialog. Returning a reference lets the setter
// assign to it, and the function-local static is built on first use, so no start-up order matters.
std::function<void(QDialog *)> &dialogHook()
{
    static std::function<void(QDialog *)> hook;
    return hook;
}

// Scales the label's own font rather than setting a fixed size, so a 10 pt base font gives a 14 pt
// title.
QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

ConfirmationDialog::ConfirmationDialog(const QString &title, const QString &message, const QString &confirmLabel,
                                       std::function<void(QDialog *)> onConfirm, QWidget *parent)
    : QDialog(parent)
    , m_confirm(new QPushButton(confirmLabel, this))
    , m_cancel(new QPushButton(QStringLiteral("الغاء"), this))
{
    setObjectName(QStringLiteral("ConfirmationDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(titleLabel(title, this));
    auto *text = plainLabel(message, this);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #FF4081; color: white; border: none;"
                                            " border-radius: 16px; padding: 6px 18px; }"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog does not close itself here: an action that never calls accept() or reject()
    // leaves it open, and an empty action makes the button do nothing.
    connect(m_confirm, &QPushButton::clicked, this, [this, onConfirm] {
        if (onConfirm)
            onConfirm(this);
    });
}

WipeDialog::WipeDialog(std::function<void()> onConfirm, QWidget *parent)
    : QDialog(parent)
    , m_check(new QCheckBox(QStringLiteral("هل أنت متأكد؟"), this))
    , m_yes(new QPushButton(QStringLiteral("نعم"), this))
    , m_no(new QPushButton(QStringLiteral("لا"), this))
{
    setObjectName(QStringLiteral("WipeDialog"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("حذف التخزين"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(titleLabel(QStringLiteral("حذف التخزين"), this));
    auto *text =
        plainLabel(QStringLiteral("هل أنت متاكد من حذف التخزين وسيتم حذف كل بيانات قاعدة البيانات بالكامل ؟"), this);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_check->setObjectName(QStringLiteral("wipeCheck"));
    layout->addWidget(m_check);
    auto *buttons = new QHBoxLayout;
    m_no->setObjectName(QStringLiteral("noButton"));
    m_no->setStyleSheet(QStringLiteral("QPushButton { background: #673AB7; color: white; border: none;"
                                       " border-radius: 16px; padding: 6px 18px; }"));
    m_yes->setObjectName(QStringLiteral("yesButton"));
    // Starts disabled to match the unticked box; from then on the toggled signal keeps the two in
    // step, so unticking disables the button again.
    m_yes->setEnabled(false);
    buttons->addWidget(m_no);
    buttons->addWidget(m_yes);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_check, &QCheckBox::toggled, m_yes, &QPushButton::setEnabled);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_yes, &QPushButton::clicked, this, [this, onConfirm] {
        // Disabled before the action runs, so a click delivered while it is still working cannot
        // start it twice. accept() comes after the action has returned.
        m_yes->setEnabled(false);
        if (onConfirm)
            onConfirm();
        accept();
    });
}

void customShowDialog(QWidget *context, std::function<void()> onConfirm)
{
    // The dialog can live on the stack because execDialog blocks until it is finished with.
    WipeDialog dialog(std::move(onConfirm), context);
    execDialog(&dialog);
}

// An empty function removes the hook, and execDialog goes back to showing dialogs.
void setDialogHook(std::function<void(QDialog *)> hook)
{
    dialogHook() = std::move(hook);
}

void fitDialogTexts(QDialog *dialog)
{
    // Searches all nested children, not just direct ones. Labels without word wrap or without text
    // keep their width.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->wordWrap() || label->text().isEmpty())
            continue;
        // A wrapping label is otherwise given the text's bare advance, and the shaped Arabic
        // line can be a little wider: its last letter was cut. Short texts get one line with
        // room to spare, long ones wrap within a comfortable width.
        const QFontMetrics metrics(label->font());
        const int wanted = metrics.horizontalAdvance(label->text()) + 2 * metrics.averageCharWidth();
        // With an average character 7 px wide, a 100 px text gets 100 + 14 = 114 px, while a 600
        // px text is held to 36 * 7 = 252 px and wraps.
        label->setMinimumWidth(std::min(wanted, 36 * metrics.averageCharWidth()));
    }
}

int execDialog(QDialog *dialog)
{
    fitDialogTexts(dialog);
    if (dialogHook()) {
        // A hook that leaves the dialog alone yields the initial result, 0, which equals
        // QDialog::Rejected.
        dialogHook()(dialog);
        return dialog->result();
    }
    return dialog->exec();
}

bool askToGoOn(const QString &question, const QString &confirmLabel, const QString &name, QWidget *parent)
{
    // The action accepts the dialog, so Accepted can stand for the confirm button below;
    // cancelling or closing the window gives Rejected and therefore false.
    ConfirmationDialog dialog(
        QStringLiteral("تنبيه"), question, confirmLabel, [](QDialog *shown) { shown->accept(); }, parent);
    // Replaces the name set by the constructor, so each question can be found under its own name.
    dialog.setObjectName(name);
    dialog.setLayoutDirection(Qt::RightToLeft);
    return execDialog(&dialog) == QDialog::Accepted;
}

} // namespace calvetra
