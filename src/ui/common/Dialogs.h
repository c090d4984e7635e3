#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QPushButton;

namespace calvetra {

// A yes/cancel dialog: "الغاء" closes it; the pink confirm button runs the action, which decides
// whether to close the dialog (it receives it).
class ConfirmationDialog : public QDialog
{
    Q_OBJECT

public:
    ConfirmationDialog(const QString &title, const QString &message, const QString &confirmLabel,
                       std::function<void(QDialog *)> onConfirm, QWidget *parent);

    QPushButton *confirmButton() const { return m_confirm; }

    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

// The storage-wipe dialog: "نعم" is enabled only while "هل أنت متأكد؟" is ticked; it runs the action,
// waits for it, then closes.
class WipeDialog : public QDialog
{
    Q_OBJECT

public:
    WipeDialog(std::function<void()> onConfirm, QWidget *parent);

    QCheckBox *checkBox() const { return m_check; }

    QPushButton *yesButton() const { return m_yes; }

    QPushButton *noButton() const { return m_no; }

private:
    QCheckBox *m_check;
    QPushButton *m_yes;
    QPushButton *m_no;
};

// Shows the wipe dialog modally; returns when it closes.
void customShowDialog(QWidget *context, std::function<void()> onConfirm);

// Tests script modal dialogs: the hook receives each dialog before it runs and may click its
// buttons (a dialog that is closed by the hook is not shown at all).
void setDialogHook(std::function<void(QDialog *)> hook);

// Gives every wrapping text of a dialog the width it needs, so no letter is cut.
void fitDialogTexts(QDialog *dialog);

// Runs a dialog modally (its texts fitted), or through the test hook.
int execDialog(QDialog *dialog);

// Asks a question under "تنبيه" (a ConfirmationDialog named `name`, right to left); true when the
// user pressed `confirmLabel`.
bool askToGoOn(const QString &question, const QString &confirmLabel, const QString &name, QWidget *parent);

} // namespace calvetra
