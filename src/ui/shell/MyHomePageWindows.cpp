/*
 * Places the main frame in a page that registers itself as the close listener. MyApp::closeEvent
 * fetches it through listener() and lets the window close only if onWindowClose() returns true.
 * The registration ends with the page, so closing needs no answer before it exists or after it is
 * gone.
 */
#include "shell/MyHomePageWindows.h"

#include "common/Dialogs.h"
#include "common/PlainLabel.h"
#include "shell/MainFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {
// A QPointer clears itself when its object dies, so listener() cannot hand out a dangling page.
QPointer<MyHomePageWindows> &registered()
{
    static QPointer<MyHomePageWindows> page;
    return page;
}
} // namespace

MyHomePageWindows::MyHomePageWindows(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyHomePageWindows"));
    registered() = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new myApp(this));
}

MyHomePageWindows::~MyHomePageWindows()
{
    // If a newer page has registered meanwhile, the older one must not remove it.
    if (registered() == this)
        registered() = nullptr;
}

MyHomePageWindows *MyHomePageWindows::listener()
{
    return registered();
}

bool MyHomePageWindows::onWindowClose()
{
    // A second request while the question is open is the same request.
    if (m_asking)
        return false;
    // Set before the dialog runs, because close requests can still arrive while it waits for the
    // answer.
    m_asking = true;

    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("exitDialog"));
    dialog.setWindowTitle(QStringLiteral("Calvetra"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto *question = plainLabel(QStringLiteral("هل أنت متأكد أنك تريد الخروج من التطبيق؟"), &dialog);
    question->setObjectName(QStringLiteral("dialogMessage"));
    question->setWordWrap(true);
    QFont font = question->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    question->setFont(font);
    layout->addWidget(question);
    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    // In a right-to-left row the stretch takes the right side, followed by no and, at the far
    // left, yes.
    buttons->addStretch(1);
    auto *no = new QPushButton(QStringLiteral("لا"), &dialog);
    no->setObjectName(QStringLiteral("exitNo"));
    no->setFlat(true);
    // Enter keeps the program open unless the user moves to the other button.
    no->setDefault(true);
    auto *yes = new QPushButton(QStringLiteral("نعم"), &dialog);
    yes->setObjectName(QStringLiteral("exitYes"));
    yes->setFlat(true);
    for (QPushButton *button : {no, yes}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #673AB7; padding: 6px 14px; border: none; }"
                                             "QPushButton:hover { background: #EDE7F6; border-radius: 14px; }"));
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);

    const bool leave = execDialog(&dialog) == QDialog::Accepted;
    // Cleared after either answer, so the next close request asks again.
    m_asking = false;
    return leave;
}

} // namespace calvetra
