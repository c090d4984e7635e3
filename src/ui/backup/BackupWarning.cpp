/*
 * Decides what the band about the automatic copies says and whether it shows. A change of the
 * damage state, a state change in AutoBackup and a repeating timer lead to follow(), which works
 * the text out again from the current time and hides the band when that text is empty.
 */
#include "backup/BackupWarning.h"

#include "app/Clock.h"
#include "backup/AutoBackup.h"
#include "backup/DamageWarning.h"
#include "text/Bidi.h"

#include <QLabel>

namespace calvetra {

BackupWarning::BackupWarning(QWidget *parent)
    : WarningBanner(QStringLiteral("autoBackupWarning"), QStringLiteral("autoBackupWarningText"),
                    QStringLiteral("autoBackupWarningOpen"), QColor(0xE6, 0x51, 0x00), parent)
{
    connect(&DamageWarning::instance(), &DamageWarning::changed, this, &BackupWarning::follow);
    if (AutoBackup *backup = AutoBackup::instance())
        connect(backup, &AutoBackup::stateChanged, this, &BackupWarning::follow);
    // A copy can pass the age limit merely because time goes by, so the band also looks again on
    // its own: 60 * 60 * 1000 ms is one hour. The direct follow() below covers the time until the
    // first tick.
    m_recheck.setInterval(kRecheckMs);
    m_recheck.callOnTimeout(this, &BackupWarning::follow);
    m_recheck.start();
    follow();
}

QString BackupWarning::textFor(const QDateTime &now)
{
    switch (AutoBackup::warning(now)) {
    case AutoBackup::Warning::None:
        return {};
    case AutoBackup::Warning::Stale:
        return QStringLiteral("آخر نسخة احتياطية سليمة محفوظة في %1، قبل أكثر من %2 أيام. افتح صفحة النسخة "
                              "الاحتياطية وتأكد من مجلد النسخ.")
            .arg(isolateLtr(AutoBackup::lastCopyTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
                 isolateLtr(QString::number(AutoBackup::kStaleDays)));
    // Leaves this switch without a text; the next one picks the wording by the cause of the
    // failure.
    case AutoBackup::Warning::Failed:
        break;
    }
    switch (AutoBackup::lastStatus()) {
    case AutoCopyStatus::FolderMissing:
        return QStringLiteral("تعذر حفظ النسخة الاحتياطية التلقائية: مجلد النسخ غير موجود، وقد يكون القرص الخارجي "
                              "غير موصول.");
    case AutoCopyStatus::NoSpace:
        return QStringLiteral("تعذر حفظ النسخة الاحتياطية التلقائية: لا توجد مساحة كافية في مجلد النسخ.");
    case AutoCopyStatus::Damaged:
        // Told once the damage banner is gone (after a restore), until the next copy is made.
        return QStringLiteral("لم تُحفظ النسخة الاحتياطية التلقائية الأخيرة لأن ملف قاعدة البيانات كان تالفاً، "
                              "وبقيت النسخ السابقة كما هي.");
    // A status without a case of its own gets the wording for a folder that cannot be written.
    default:
        return QStringLiteral("تعذر حفظ النسخة الاحتياطية التلقائية: لا يمكن الكتابة في مجلد النسخ.");
    }
}

void BackupWarning::follow()
{
    // An active damage warning empties the text, so this band hides whatever the copies' state is.
    const QString text = DamageWarning::instance().active() ? QString() : textFor(Clock::now());
    textLabel()->setText(text);
    setVisible(!text.isEmpty());
}

} // namespace calvetra
