/*
 * Saves a screen's data as an Excel workbook on a pool thread while the screen stays usable. Both
 * exportToExcel overloads wrap their source, a database reader or ready tables, as a work function
 * for run(), which asks for the path, starts the job and reports the outcome. The job's named
 * QFutureWatcher, a direct child of the screen, doubles as the mark that an export is running.
 * Widgets are touched on the window's thread alone; the worker gets copies of what it needs and
 * answers through a promise.
 */
#include "common/ExcelExport.h"

#include "app/Clock.h"
#include "app/Paths.h"
#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "db/DatabaseManager.h"
#include "text/Bidi.h"
#include "text/Formats.h"
#include "text/SafeFileName.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

namespace calvetra {

namespace {

const QString kJobName = QStringLiteral("excelExportJob");
const QString kNoteName = QStringLiteral("excelBusyNote");
// A list written quicker than this shows no note at all.
constexpr int kNoteDelayMs = 250;

// What the worker hands back to the window's thread; `error` is meant for the debug log, not for
// the user.
struct Outcome
{
    bool ok = false;
    qint64 rows = 0;
    QString error;
};

using Work = std::function<bool(xlsx::Workbook &book, QString *error)>;

QIcon sheetIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x1D, 0x6F, 0x42);
    p.setPen(QPen(green, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(8, 8, 32, 32), 4, 4);
    p.drawLine(QPointF(8, 19), QPointF(40, 19));
    p.drawLine(QPointF(8, 29.5), QPointF(40, 29.5));
    p.drawLine(QPointF(21, 8), QPointF(21, 40));
    return QIcon(pixmap);
}

// A card at the foot of the screen while the workbook is written; the screen stays usable.
class BusyNote : public QWidget
{
public:
    // Attaches itself to the screen, watches it for resizes and shows itself at once. The explicit
    // show() is needed because a child added to an already visible parent stays hidden.
    explicit BusyNote(QWidget *screen)
        : QWidget(screen)
    {
        setObjectName(kNoteName);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(
            QStringLiteral("#excelBusyNote { background: white; border: 1px solid #E0E0E0; border-radius: 14px; }"));
        setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(18, 10, 18, 10);
        layout->setSpacing(10);
        layout->addWidget(new ProgressIndicator(this, 24));
        QLabel *text = plainLabel(
            QStringLiteral("جارٍ التصدير إلى ") + isolateLtr(QStringLiteral("Excel")) + QStringLiteral("…"), this);
        text->setObjectName(QStringLiteral("excelBusyText"));
        text->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        QFont font = text->font();
        font.setBold(true);
        text->setFont(font);
        layout->addWidget(text);
        screen->installEventFilter(this);
        place();
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Follows the screen's size to stay centred at its foot; returning false lets the screen
        // handle the event as usual.
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    // adjustSize() comes first because the position depends on the note's final size. A 240 x 50
    // note on a 1000 x 700 screen lands at x = 380, y = 626, 24 px above the bottom edge.
    void place()
    {
        adjustSize();
        const QWidget *screen = parentWidget();
        move((screen->width() - width()) / 2, screen->height() - height() - 24);
    }
};

// A path as it reads left to right, its Arabic names kept whole inside it: "الطلاب 2026-12-18.xlsx"
// keeps its date after the name (a date after Arabic letters would read as Arabic numbers).
QString shownPath(const QString &path)
{
    // Matches Arabic words together with the spaces between them, so a name of several words is
    // isolated as one run. A space before a digit is not part of the match, which leaves the date
    // outside.
    static const QRegularExpression arabic(QStringLiteral("\\p{Arabic}+(?:\\s+\\p{Arabic}+)*"));
    const QString native = QDir::toNativeSeparators(path);
    QString shown;
    qsizetype done = 0;
    // Copies the text between matches unchanged and wraps each match; `done` marks where the last
    // match ended, and the tail after it is added at the end.
    for (const QRegularExpressionMatch &match : arabic.globalMatch(native)) {
        shown += native.mid(done, match.capturedStart() - done) + isolateRtl(match.captured());
        done = match.capturedEnd();
    }
    return isolateLtr(shown + native.mid(done));
}

QString failureText()
{
    return QStringLiteral("تعذّر حفظ ملف ") + isolateLtr(QStringLiteral("Excel")) +
           QStringLiteral(". تأكد من أن الملف غير مفتوح في برنامج آخر وأن المجلد يقبل الحفظ فيه.");
}

void run(QWidget *screen, const QString &title, Work work)
{
    // Refuses before the file dialog opens, so a second click during an export asks nothing.
    if (!screen || isExportingToExcel(screen))
        return;
    QString path = FileDialogs::getSaveFileName(screen, QStringLiteral("تصدير إلى Excel"), suggestedExcelPath(title),
                                                QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    // "list" becomes "list.xlsx", while "list.XLSX" is kept as typed.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");

    // The watcher is a child of the screen: once the screen is gone, so is the way back.
    auto *watcher = new QFutureWatcher<Outcome>(screen);
    // This name is what isExportingToExcel looks for, so the screen counts as busy from here until
    // the finished handler clears it.
    watcher->setObjectName(kJobName);
    // Owned by the watcher, so a screen destroyed during the export takes the timer with it and no
    // note is built on a dead screen.
    auto *noteDelay = new QTimer(watcher);
    noteDelay->setSingleShot(true);
    QObject::connect(noteDelay, &QTimer::timeout, watcher, [screen] { new BusyNote(screen); });
    noteDelay->start(kNoteDelayMs);
    // With the screen as context, the handler runs on its thread and is dropped if the screen is
    // destroyed; the worker still finishes, but nothing is reported.
    QObject::connect(watcher, &QFutureWatcherBase::finished, screen, [screen, watcher, noteDelay, path] {
        const Outcome outcome = watcher->result();
        // Stopped before the note is removed, otherwise the timer could still fire while a message
        // is open and leave a note that nothing takes away.
        noteDelay->stop();
        watcher->deleteLater();
        // deleteLater() leaves the watcher alive for a while, so its name is cleared now; the
        // screen would otherwise still count as exporting while the result is shown.
        watcher->setObjectName(QString());
        // For a quick export no note exists, findChild gives null, and deleting null does nothing.
        delete screen->findChild<QWidget *>(kNoteName, Qt::FindDirectChildrenOnly);
        if (!outcome.ok) {
            qDebug().noquote() << QStringLiteral("Excel export failed: ") + outcome.error;
            showMessage(failureText(), screen);
            return;
        }
        auto *dialog = new ExcelSavedDialog(path, outcome.rows, screen);
        execDialog(dialog);
        dialog->deleteLater();
    });
    // QPromise can be moved but not copied, so a shared pointer lets the task's lambda hold it and
    // keeps it alive until the worker is done.
    auto promise = std::make_shared<QPromise<Outcome>>();
    // Set after the finished signal is connected, so even a very short job is noticed.
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, work = std::move(work)] {
        Outcome outcome;
        try {
            xlsx::Workbook book;
            // save() is skipped when the work fails, so a failed read does not write the workbook,
            // and the first error text is kept.
            outcome.ok = work(book, &outcome.error) && book.save(path, &outcome.error);
            outcome.rows = book.rowsWritten();
        } catch (const std::exception &error) {
            // An exception from filling or saving becomes an ordinary failure here, so the promise
            // below is still finished and the screen does not stay busy.
            outcome.ok = false;
            outcome.error = QString::fromUtf8(error.what());
        }
        // The result has to be added before finish(), because the finished handler reads it
        // straight away.
        promise->addResult(outcome);
        promise->finish();
    });
}

} // namespace

QPushButton *addExcelButton(AppBar *bar, std::function<void()> onClick)
{
    auto *button = new QPushButton(sheetIcon(), QStringLiteral("تصدير إلى Excel"), bar);
    button->setObjectName(QStringLiteral("excelButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, bar, std::move(onClick));
    bar->actionsLayout()->addWidget(button);
    return button;
}

void exportToExcel(QWidget *screen, const QString &title, ExcelWriter write)
{
    // The path is read here, on the caller's thread, and copied into the work; the worker opens
    // its own connection from it.
    const QString file = DatabaseManager::instance().databasePath();
    run(screen, title, [file, write = std::move(write)](xlsx::Workbook &book, QString *error) {
        try {
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
            // Makes the reader wait for a lock held by another connection, up to this limit,
            // rather than fail at once.
            db.setBusyTimeout(DatabaseManager::kBusyTimeoutMs);
            // One snapshot for every sheet, whatever the program writes meanwhile.
            db.exec("BEGIN");
            write(db, book);
            // Nothing was written, so rolling back merely ends the read transaction. If `write`
            // throws, this line is skipped and closing the connection ends the transaction.
            db.exec("ROLLBACK");
            return true;
        } catch (const std::exception &failure) {
            *error = QStringLiteral("reading the database: ") + QString::fromUtf8(failure.what());
            return false;
        }
    });
}

void exportToExcel(QWidget *screen, const QString &title, const QList<xlsx::Table> &tables)
{
    // The tables are captured by value, so the worker does not depend on the caller's list staying
    // alive. This work reads no database and always succeeds; saving can still fail.
    run(screen, title, [tables](xlsx::Workbook &book, QString *) {
        for (const xlsx::Table &table : tables)
            book.addTable(table);
        return true;
    });
}

bool isExportingToExcel(const QWidget *screen)
{
    // Looks at direct children only, so an export started on a nested widget does not mark this
    // screen as busy. A null screen gives false.
    return screen && screen->findChild<QObject *>(kJobName, Qt::FindDirectChildrenOnly);
}

QString suggestedExcelPath(const QString &title)
{
    // simplified() trims the title and turns inner runs of whitespace into single spaces before
    // the date is added; the whole name, extension included, then goes through safeFileName.
    return QDir(Paths::documentsDir())
        .filePath(
            safeFileName(title.simplified() + QLatin1Char(' ') + dateText(Clock::today()) + QStringLiteral(".xlsx")));
}

ExcelSavedDialog::ExcelSavedDialog(const QString &path, qint64 rows, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
    , m_openFolder(new QPushButton(QStringLiteral("فتح المجلد"), this))
{
    setObjectName(QStringLiteral("excelSavedDialog"));
    setWindowTitle(QStringLiteral("تم التصدير"));
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    // AlignAbsolute keeps "right" as the physical right side; without it, the right-to-left layout
    // would mirror the alignment to the left.
    const auto right = Qt::AlignRight | Qt::AlignAbsolute;
    QLabel *heading = plainLabel(QStringLiteral("تم حفظ الملف في:"), this);
    heading->setAlignment(right);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    QLabel *where = plainLabel(shownPath(path), this);
    where->setObjectName(QStringLiteral("excelSavedPath"));
    where->setAlignment(right);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    // The fixed English locale groups digits the same way on every system: 12345 rows read as
    // "12,345".
    QLabel *count = plainLabel(QStringLiteral("عدد الصفوف: ") +
                                   isolateLtr(QLocale(QLocale::English, QLocale::UnitedStates).toString(rows)),
                               this);
    count->setObjectName(QStringLiteral("excelSavedRows"));
    count->setAlignment(right);
    layout->addWidget(count);
    auto *buttons = new QHBoxLayout;
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        // Opens the folder that holds the file, not the workbook itself, then closes the dialog.
        UrlOpener::open(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()));
        accept();
    });
    auto *ok = new QPushButton(QStringLiteral("موافق"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // Enter confirms with this button, so the folder opens only on a deliberate choice.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    buttons->addWidget(m_openFolder);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

} // namespace calvetra
