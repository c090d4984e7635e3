/*
 * Shows the damage band for as long as DamageWarning is active, and holds the one action that
 * opens the backup page for the buttons of all warning bands.
 */
#include "backup/DamageBanner.h"

#include "backup/DamageWarning.h"

#include <QLabel>

namespace calvetra {

namespace {

std::function<void()> &openBackupAction()
{
    // Static, so a single action is shared by the whole program and can be set before or after a
    // banner is built.
    static std::function<void()> action;
    return action;
}

} // namespace

DamageBanner::DamageBanner(QWidget *parent)
    : WarningBanner(QStringLiteral("damageBanner"), QStringLiteral("damageText"), QStringLiteral("damageOpenBackup"),
                    QColor(0xB7, 0x1C, 0x1C), parent)
{
    textLabel()->setText(text());
    connect(&DamageWarning::instance(), &DamageWarning::changed, this, &DamageBanner::follow);
    follow();
}

void DamageBanner::setOpenBackupAction(std::function<void()> action)
{
    openBackupAction() = std::move(action);
}

void DamageBanner::openBackupPage()
{
    // Works on a copy, so the callable outlives a replacement of the stored one while it runs.
    // Until an action is set, the click does nothing.
    if (const std::function<void()> action = openBackupAction())
        action();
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
