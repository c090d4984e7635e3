/*
 * Shows the automatic copies on the backup page: their folder, how the last one ended, and one row
 * per copy file. The first show, a state change of the AutoBackup instance and a change of folder
 * all lead to reload(). It sets the folder and status lines at once, has a pool thread run
 * readCopies(), and passes the result to showCopies() on the interface thread. Reads may overlap,
 * so a generation number decides which result fills the list. The restore itself is left to the
 * callback given to the constructor, which receives the path of the chosen row.
 */
#include "backup/AutoBackupSection.h"

#include "app/Clock.h"
#include "backup/AutoBackup.h"
#include "backup/BackupWarning.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "text/Bidi.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

namespace calvetra {

namespace {

QLabel *line(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = plainLabel(text, parent);
    label->setWordWrap(true);
    // AlignAbsolute stops Qt from mirroring AlignRight: in a right-to-left widget a plain
    // AlignRight would put the text on the left.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QString shownTime(const QDateTime &time)
{
    return isolateLtr(time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

// Divides by 1,048,576 and keeps one decimal: 5,767,168 bytes show as 5.5, and a file under about
// 52,000 bytes shows as 0.0.
QString shownSize(qint64 bytes)
{
    return isolateLtr(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)) + QStringLiteral(" ميغابايت");
}

QPushButton *smallButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the widgets only. The folder line, the status and the list stay empty until reload()
// runs, normally from the first showEvent().
AutoBackupSection::AutoBackupSection(std::function<void(const QString &)> restore, QWidget *parent)
    : QWidget(parent)
    , m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("autoBackupSection"));
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(line(QStringLiteral("النسخ الاحتياطية التلقائية"), this, true));
    layout->addWidget(line(QStringLiteral("يحفظ البرنامج نسخة بنفسه عند أول تشغيل في كل يوم، وعند الإغلاق إذا تغيرت "
                                          "البيانات. تبقى نسخة لكل يوم من آخر سبعة أيام، ولكل أسبوع من آخر أربعة "
                                          "أسابيع، ولكل شهر من آخر اثني عشر شهراً."),
                           this));

    m_folder = line(QString(), this);
    m_folder->setObjectName(QStringLiteral("autoBackupFolder"));
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_folder);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton *choose = smallButton(QStringLiteral("تغيير المجلد"), this);
    choose->setObjectName(QStringLiteral("autoBackupChooseFolder"));
    connect(choose, &QPushButton::clicked, this, &AutoBackupSection::chooseFolder);
    buttons->addWidget(choose);
    m_default = smallButton(QStringLiteral("المجلد الافتراضي"), this);
    m_default->setObjectName(QStringLiteral("autoBackupDefaultFolder"));
    connect(m_default, &QPushButton::clicked, this, [this] {
        AutoBackup::setFolder(QString());
        if (AutoBackup *backup = AutoBackup::instance())
            backup->start();
        // Comes after setFolder(), so that the folder line, the visibility of this button and the
        // list follow the new folder.
        reload();
    });
    buttons->addWidget(m_default);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_status = line(QString(), this);
    m_status->setObjectName(QStringLiteral("autoBackupStatus"));
    layout->addWidget(m_status);

    // The rows have a widget and layout of their own, so showCopies() can empty them without
    // touching the labels and buttons above.
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    layout->addWidget(m_list);

    // Without an instance the section still shows the folder and its copies; it then refreshes
    // only when shown or when the folder is changed.
    if (AutoBackup *backup = AutoBackup::instance()) {
        connect(backup, &AutoBackup::stateChanged, this, [this] {
            // A hidden section skips the read, and showEvent() catches up when it appears again.
            if (isVisible())
                reload();
        });
    }
}

// Runs on a pool thread, so it is static and works only on its argument and local objects. A file
// that cannot be read stays in the result, marked as such, and does not end the loop.
QList<AutoBackupSection::Entry> AutoBackupSection::readCopies(const QString &folder)
{
    QList<Entry> entries;
    for (const AutoCopy &copy : AutoBackup::copiesIn(folder)) {
        Entry entry{copy.path, copy.time, copy.size};
        try {
            // Opened read-only, SQLite reports an error for a missing file instead of creating an
            // empty one. The connection closes at the end of the try block, before the next file
            // is opened.
            SQLite::Database db(copy.path.toStdString(), SQLite::OPEN_READONLY);
            entry.students = db.execAndGet("SELECT COUNT(*) FROM student").getInt64();
            entry.payments = db.execAndGet("SELECT COUNT(*) FROM pay").getInt64();
            // Set only after both counts succeeded: a file that opens but lacks one of the two
            // tables counts as unreadable, and showCopies() ignores its figures.
            entry.readable = true;
        } catch (const std::exception &) {
            entry.readable = false;
        }
        entries.append(entry);
    }
    return entries;
}

void AutoBackupSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void AutoBackupSection::reload()
{
    const QString folder = AutoBackup::folder();
    m_folder->setText(QStringLiteral("مجلد النسخ: %1").arg(isolateLtr(QDir::toNativeSeparators(folder))));
    m_default->setVisible(folder != AutoBackup::defaultFolder());
    showStatus();

    // Only the newest request is shown; an answer for a page that is gone is dropped with its watcher.
    const int generation = ++m_generation;
    auto *watcher = new QFutureWatcher<QList<Entry>>(this);
    // If reads 4 and 5 overlap, m_generation is 5, so answer 4 is dropped even when it arrives
    // last. The watcher is deleted in both cases. Connecting before setFuture() makes sure the
    // finished signal is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            showCopies(watcher->result());
    });
    // QPromise can only be moved, while the pool takes a std::function, which must be copyable;
    // the shared pointer bridges the two.
    auto promise = std::make_shared<QPromise<QList<Entry>>>();
    watcher->setFuture(promise->future());
    promise->start();
    // Captures the promise and the folder but not `this`, so the read can outlast the section.
    QThreadPool::globalInstance()->start([promise, folder] {
        promise->addResult(readCopies(folder));
        promise->finish();
    });
}

// The first case that applies wins: a copy under way hides a warning, and a warning hides the time
// of the last good copy.
void AutoBackupSection::showStatus()
{
    const AutoBackup *backup = AutoBackup::instance();
    QString status;
    if (backup && backup->isRunning())
        status = QStringLiteral("جارٍ حفظ نسخة تلقائية…");
    else if (const QString warning = BackupWarning::textFor(Clock::now()); !warning.isEmpty())
        status = warning;
    else if (AutoBackup::lastCopyTime().isValid())
        status = QStringLiteral("آخر نسخة تلقائية سليمة: %1").arg(shownTime(AutoBackup::lastCopyTime()));
    else
        status = QStringLiteral("لم تُحفظ أي نسخة تلقائية بعد.");
    m_status->setText(status);
}

void AutoBackupSection::showCopies(const QList<Entry> &entries)
{
    // takeAt() hands over the layout item, and an item does not own its widget, so both are
    // deleted here.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (entries.isEmpty()) {
        m_listLayout->addWidget(line(QStringLiteral("لا توجد نسخ تلقائية في هذا المجلد."), m_list));
        return;
    }
    for (const Entry &entry : entries) {
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("autoCopyRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the tint to the row; a bare background rule would also reach the
        // label and the button inside.
        row->setStyleSheet(
            QStringLiteral("#autoCopyRow { background: rgba(103, 80, 164, 0.06); border-radius: 6px; }"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 6, 12, 6);
        QString text = shownTime(entry.time) + QStringLiteral("  ·  ") + shownSize(entry.size);
        if (entry.readable)
            text += QStringLiteral("  ·  الطلاب: %1  ·  الدفعات: %2")
                        .arg(isolateLtr(QString::number(entry.students)), isolateLtr(QString::number(entry.payments)));
        else
            text += QStringLiteral("  ·  لا يمكن قراءة هذه النسخة");
        QLabel *label = line(text, row);
        label->setObjectName(QStringLiteral("autoCopyText"));
        rowLayout->addWidget(label, 1);
        // An unreadable copy keeps its row, so the user sees that it exists, but gets no restore
        // button.
        if (entry.readable) {
            QPushButton *restore = smallButton(QStringLiteral("استعادة"), row);
            restore->setObjectName(QStringLiteral("autoCopyRestore"));
            // The path is captured by value because `entries` is gone by the time the button is
            // clicked.
            connect(restore, &QPushButton::clicked, this, [this, path = entry.path] {
                if (m_restore)
                    m_restore(path);
            });
            rowLayout->addWidget(restore);
        }
        m_listLayout->addWidget(row);
    }
}

void AutoBackupSection::chooseFolder()
{
    const QString chosen =
        FileDialogs::getExistingDirectory(this, QStringLiteral("اختيار مجلد النسخ الاحتياطية"), AutoBackup::folder());
    if (chosen.isEmpty())
        return;
    // Checked before setFolder(), so a refused folder leaves the present setting as it was.
    if (!QFileInfo(chosen).isDir() || !QFileInfo(chosen).isWritable()) {
        showMessage(QStringLiteral("لا يمكن الكتابة في هذا المجلد، اختر مجلداً آخر"), this);
        return;
    }
    AutoBackup::setFolder(chosen);
    // A first copy there at once shows that the folder works.
    if (AutoBackup *backup = AutoBackup::instance())
        backup->start();
    reload();
}

} // namespace calvetra
