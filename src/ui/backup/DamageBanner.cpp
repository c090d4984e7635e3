#include "backup/DamageBanner.h"

#include "backup/DamageWarning.h"
#include "common/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace calvetra {

namespace {

std::function<void()> &openBackupAction()
{
    static std::function<void()> action;
    return action;
}

} // namespace

DamageBanner::DamageBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("damageBanner"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    // As tall as its text: the screens below keep the rest of the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral("#damageBanner { background: #B71C1C; }"
                                 "#damageBanner QLabel { color: white; font-weight: bold; }"
                                 "#damageBanner QPushButton { color: #B71C1C; background: white; border: none;"
                                 " border-radius: 4px; padding: 6px 14px; font-weight: bold; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    m_text = plainLabel(text(), this);
    m_text->setObjectName(QStringLiteral("damageText"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    m_open = new QPushButton(QStringLiteral("صفحة النسخة الاحتياطية"), this);
    m_open->setObjectName(QStringLiteral("damageOpenBackup"));
    m_open->setCursor(Qt::PointingHandCursor);
    connect(m_open, &QPushButton::clicked, this, [] {
        if (const std::function<void()> action = openBackupAction())
            action();
    });
    layout->addWidget(m_open);
    connect(&DamageWarning::instance(), &DamageWarning::changed, this, &DamageBanner::follow);
    follow();
}

void DamageBanner::setOpenBackupAction(std::function<void()> action)
{
    openBackupAction() = std::move(action);
}

const QString &DamageBanner::text()
{
    static const QString value =
        QStringLiteral("تحذير: ملف قاعدة البيانات تالف، وما يُحفظ فيه الآن قد يضيع. استعد آخر نسخة احتياطية سليمة "
                       "من صفحة النسخة الاحتياطية، ولا تحذف الملف.");
    return value;
}

void DamageBanner::follow()
{
    setVisible(DamageWarning::instance().active());
}

} // namespace calvetra
