/*
 * Lets the user save the whole database to a file, restore it from one, or wipe it, and checks the
 * live file for damage in the background. The page asks the questions and words the results, while
 * BackupService does the file work and answers with a status. A file picked by hand and a row of
 * the automatic copies both end in _restoreFile(), so they pass the same preview and questions.
 * The service calls of the page block the interface thread under a wait cursor; only the damage
 * check has its own thread. The restart action is shared by all pages and runs last after a
 * successful restore.
 */
#include "backup/Backup.h"

#include "app/Paths.h"
#include "backup/AutoBackupSection.h"
#include "backup/BackupService.h"
#include "backup/DamageWarning.h"
#include "common/AppBar.h"
#include "common/Dialogs.h"
#include "common/MessagePopup.h"
#include "common/PlainLabel.h"
#include "common/Seams.h"
#include "shell/Theme.h"
#include "text/Bidi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace calvetra {

namespace {

const QColor kPink(0xE9, 0x1E, 0x63);

const QString kDamagedText = QStringLiteral("ملف قاعدة البيانات تالف. افتح صفحة النسخة الاحتياطية واستعد آخر نسخة "
                                            "احتياطية سليمة، ولا تحذف الملف.");
const QString kDamagedBackupText = QStringLiteral("قاعدة البيانات تالفة، فلم يتم إنشاء النسخة الاحتياطية وبقيت النسخ "
                                                  "السابقة كما هي. استعد آخر نسخة احتياطية سليمة.");
const QColor kRed(0xD3, 0x2F, 0x2F);

// A static inside the function is built on first use, so the action can be set at any moment
// without depending on the order in which global objects are built.
std::function<void()> &restartAction()
{
    static std::function<void()> action;
    return action;
}

// Operations run on the interface thread; the cursor tells the user to wait.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

    // Qt keeps override cursors on a stack, and each object must take off exactly the one it put
    // on; a copy would take off one too many. The users of this struct give it a block of its own,
    // so the normal cursor is back before a dialog opens.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The short bottom notice: dark, white text, gone after a few seconds by itself. It sits on the
// window, so it outlives the frame that a restore replaces.
class BottomNotice : public QWidget
{
public:
    BottomNotice(const QString &text, QWidget *host, int ms)
        : QWidget(host)
    {
        setObjectName(QStringLiteral("BottomNotice"));
        setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(20, 12, 20, 12);
        auto *label = plainLabel(text, this);
        label->setObjectName(QStringLiteral("noticeText"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("color: white;"));
        layout->addWidget(label);
        // The notice is no part of the window's layout, so it watches the window to follow its
        // size by itself.
        host->installEventFilter(this);
        place();
        show();
        raise();
        // With `this` as context, the timer does nothing if display() has removed the notice
        // earlier.
        QTimer::singleShot(ms, this, &QObject::deleteLater);
    }

    // Shows `text` over the window holding `screen`, replacing the notice shown before.
    static void display(const QString &text, QWidget *screen, int ms = Backup::kNoticeMs)
    {
        // The QPointer turns null when the notice is deleted, by its timer or along with its
        // window, so the test below never meets a dangling pointer. There is one pointer for all
        // windows: a notice in one replaces that in another.
        static QPointer<BottomNotice> shown;
        if (shown)
            shown->deleteLater();
        // Without a screen the old notice is still removed, but no new one appears.
        if (QWidget *host = screen ? screen->window() : nullptr)
            shown = new BottomNotice(text, host, ms);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A resize moves the bottom edge, and a child added later, such as a new frame after a
        // restore, would lie on top of the notice. The event is only observed; the window still
        // handles it.
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            place();
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, QColor(0x32, 0x32, 0x32));
    }

private:
    void place()
    {
        // Leaves 12 pixels at each side up to a width of 720, and 16 below. A host of 600 gives a
        // width of 576; a host of 1000 by 700 gives 720, placed at x = 140, and a height of 48
        // then puts the top at y = 636. When the layout gives no height for the width, the size
        // hint is used.
        QWidget *host = parentWidget();
        const int width = qMin(host->width() - 24, 720);
        const int height = qMax(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        setGeometry((host->width() - width) / 2, host->height() - height - 16, width, height);
    }
};

// A list entry that acts only when held: a click does nothing, a press held for kLongPressMs runs
// the action (the wipe must not start by accident).
class LongPressTile : public QWidget
{
public:
    LongPressTile(std::function<void()> onLongPress, QWidget *parent)
        : QWidget(parent)
        , m_onLongPress(std::move(onLongPress))
    {
        // Makes Qt repaint the tile when the pointer enters or leaves, which the underMouse() tint
        // in paintEvent() needs.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        m_timer.setSingleShot(true);
        m_timer.setInterval(Backup::kLongPressMs);
        // Fires while the button is still held. The pressed state is cleared before the action
        // because that may open a dialog, and the tile would stay tinted if the release went
        // there.
        m_timer.callOnTimeout(this, [this] {
            m_pressed = false;
            update();
            if (m_onLongPress)
                m_onLongPress();
        });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_pressed = true;
        m_pressPos = event->position().toPoint();
        m_timer.start();
        update();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Small tremors of the hand are allowed. With a drag distance of 10 the limit is 20: a
        // move of 12 across and 8 down keeps the press, 12 and 9 ends it.
        if (m_pressed &&
            (event->position().toPoint() - m_pressPos).manhattanLength() > QApplication::startDragDistance() * 2)
            cancel();
    }

    // A release before the interval is over stops the timer, which is why a plain click has no
    // effect.
    void mouseReleaseEvent(QMouseEvent *) override { cancel(); }

    void leaveEvent(QEvent *) override { cancel(); }

    // A tile that disappears during a press must not run its action afterwards.
    void hideEvent(QHideEvent *) override { cancel(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_pressed)
            painter.fillRect(rect(), Theme::primaryWithAlpha(40));
        else if (underMouse())
            painter.fillRect(rect(), Theme::primaryWithAlpha(14));
    }

private:
    // Also called with no press under way, for example when the pointer just passes over the tile;
    // the repaint is then skipped.
    void cancel()
    {
        m_timer.stop();
        if (m_pressed) {
            m_pressed = false;
            update();
        }
    }

    std::function<void()> m_onLongPress;
    QTimer m_timer;
    QPoint m_pressPos;
    bool m_pressed = false;
};

// Holds twice the pixels for sharp icons on dense screens, while the painter keeps to logical
// units: canvas(24) has 48 by 48 pixels and is drawn on from 0 to 24. The fill is needed because a
// new pixmap has undefined content.
QPixmap canvas(int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A cloud with an arrow, up for a backup and down for a restore.
QIcon cloudIcon(bool up, const QColor &color)
{
    QPixmap pixmap = canvas(24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath cloud;
    cloud.moveTo(6.5, 19);
    // Angles are in degrees, counted anticlockwise from three o'clock, so the negative sweeps run
    // clockwise. The left arc goes from 270 to 90, bottom to top, the middle one from 160 to 10,
    // and the right one from 90 down to the base. arcTo() joins them with straight lines, and
    // closing the path draws the flat bottom.
    cloud.arcTo(QRectF(1.5, 10, 9, 9), 270, -180);
    cloud.arcTo(QRectF(5, 4, 12, 12), 160, -150);
    cloud.arcTo(QRectF(14, 10, 9, 9), 90, -180);
    cloud.closeSubpath();
    p.drawPath(cloud);
    const qreal top = 10.5, bottom = 16.5;
    p.drawLine(QPointF(12, top), QPointF(12, bottom));
    if (up)
        p.drawPolyline(QPolygonF({QPointF(9.5, top + 2.5), QPointF(12, top), QPointF(14.5, top + 2.5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(9.5, bottom - 2.5), QPointF(12, bottom), QPointF(14.5, bottom - 2.5)}));
    return QIcon(pixmap);
}

// A database drum, for the round badge of the wipe entry.
QPixmap storageBadge(const QColor &background, const QColor &color)
{
    QPixmap pixmap = canvas(40);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawEllipse(QRectF(0, 0, 40, 40));
    p.setPen(QPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(12, 10, 16, 5));
    p.drawLine(QPointF(12, 12.5), QPointF(12, 27.5));
    p.drawLine(QPointF(28, 12.5), QPointF(28, 27.5));
    // drawArc() counts in sixteenths of a degree. Starting at 180 with a span of 180 draws only
    // the lower half of the ellipse, the visible front edge of a ring.
    p.drawArc(QRectF(12, 17.5, 16, 5), 180 * 16, 180 * 16);
    p.drawArc(QRectF(12, 25, 16, 5), 180 * 16, 180 * 16);
    return pixmap;
}

// A bin with a cross on it: deletion for good.
QPixmap deleteForever(const QColor &color)
{
    QPixmap pixmap = canvas(26);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(6, 8.5, 14, 15), 1.5, 1.5);
    p.drawRect(QRectF(4, 5, 18, 2.2));
    p.drawRect(QRectF(10, 2.8, 6, 2.4));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 13), QPointF(16, 19));
    p.drawLine(QPointF(16, 13), QPointF(10, 19));
    return pixmap;
}

// The scale multiplies the point size the label already has, so 10 points at 2.4 become 24. The
// text is centred; a caller that wants it otherwise sets the alignment afterwards, as the wipe
// tile does.
QLabel *text(const QString &value, QWidget *parent, qreal scale = 1.0, bool bold = false)
{
    auto *label = plainLabel(value, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// A width of 0 lets the line stretch with its layout. A fixed width needs an alignment from the
// caller to sit in the middle.
QFrame *divider(QWidget *parent, int width = 0)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #D9D2E3;"));
    if (width > 0)
        line->setFixedWidth(width);
    return line;
}

QPushButton *actionButton(const QString &label, const QIcon &icon, QWidget *parent)
{
    auto *button = new QPushButton(icon, label, parent);
    button->setProperty("raised", true);
    button->setIconSize(QSize(22, 22));
    button->setMinimumWidth(280);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the page from top to bottom: the bar stays in place, and all the rest scrolls in one
// column. Nothing is read from the database here.
Backup::Backup(QWidget *parent, bool pushed)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Backup"));
    setLayoutDirection(Qt::RightToLeft);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new AppBar(QStringLiteral("نسخة احتياطية"), this, pushed));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("backupScroll"));
    // The content takes the width of the view, so long texts wrap and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll, 1);

    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 24);
    auto *column = new QWidget(content);
    // In a wide window the column stops growing, and the layout centres it because no alignment is
    // given: a content width of 1000 less the margins leaves 968, so 174 stay free on each side.
    column->setMaximumWidth(620);
    outer->addWidget(column);

    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    layout->addWidget(text(QStringLiteral("كيف أؤمن النظام بالكامل في خطوة واحدة؟"), column, 1.15, true));
    layout->addWidget(divider(column));
    layout->addSpacing(6);
    layout->addWidget(text(QStringLiteral("BackUP & Restore"), column, 2.4, true));
    layout->addWidget(divider(column, 90), 0, Qt::AlignHCenter);
    layout->addWidget(text(QStringLiteral("قاعدة البيانات"), column, 1.2));
    layout->addWidget(divider(column, 90), 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(text(QStringLiteral("خزن النظام بالكامل في ملف واحد"), column));
    QLabel *warning = text(QStringLiteral("ملاحظة: لا يجب أن تشارك الملف هذا مع أحد"), column, 1.0, true);
    warning->setObjectName(QStringLiteral("backupWarning"));
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(kPink.name()));
    layout->addWidget(warning);
    layout->addSpacing(10);

    QPushButton *backup = actionButton(QStringLiteral("عمل نسخة احتياطية"), cloudIcon(true, Qt::white), column);
    backup->setObjectName(QStringLiteral("backupButton"));
    connect(backup, &QPushButton::clicked, this, &Backup::_backupDatabase);
    layout->addWidget(backup, 0, Qt::AlignHCenter);

    QPushButton *restore = actionButton(QStringLiteral("استعادة نسخة احتياطية"), cloudIcon(false, Qt::white), column);
    restore->setObjectName(QStringLiteral("restoreButton"));
    connect(restore, &QPushButton::clicked, this, &Backup::_restoreDatabase);
    layout->addWidget(restore, 0, Qt::AlignHCenter);

    layout->addSpacing(10);
    layout->addWidget(divider(column));
    // The section is a child of this page's column and is destroyed with it, so the captured
    // `this` stays valid for as long as the section can call back.
    layout->addWidget(new AutoBackupSection([this](const QString &file) { _restoreFile(file); }, column));
    layout->addSpacing(6);
    layout->addWidget(divider(column));

    // The tile has no click handler; holding it is the one way it leads to _wipeDatabase(), which
    // then opens a dialog of its own.
    auto *tile = new LongPressTile([this] { _wipeDatabase(); }, column);
    tile->setObjectName(QStringLiteral("wipeTile"));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(12, 8, 12, 8);
    tileLayout->setSpacing(14);
    auto *badge = plainLabel(tile);
    badge->setPixmap(storageBadge(Theme::primaryWithAlpha(36), Theme::primary()));
    tileLayout->addWidget(badge);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    QLabel *title = text(QStringLiteral("حذف التخزين المؤقت بالكامل"), tile, 1.05);
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    lines->addWidget(title);
    QLabel *subtitle = text(QStringLiteral("تعتبر هذا الخطوة اصلاح للتطبيق"), tile, 0.85);
    subtitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    subtitle->setStyleSheet(QStringLiteral("color: #625B71;"));
    lines->addWidget(subtitle);
    tileLayout->addLayout(lines, 1);
    auto *bin = plainLabel(tile);
    bin->setPixmap(deleteForever(kRed));
    tileLayout->addWidget(bin);
    layout->addWidget(tile);

    layout->addWidget(divider(column));
    layout->addSpacing(6);
    layout->addWidget(text(QStringLiteral("يمكنك استعادتها في أي وقت في حال حدوث مشكلة أو أردت حذف التطبيق وإعادة "
                                          "تثبيته أو نقل بيانات إلى جهاز آخر"),
                           column, 0.95));
    layout->addStretch(1);
}

// Replaces the action set before. With an empty one a restore ends with its notice and no restart.
void Backup::setRestartAction(std::function<void()> action)
{
    restartAction() = std::move(action);
}

void Backup::checkInBackground(QWidget *window)
{
    // Reading a file of years goes through every page: it waits until the window has shown its first
    // frames and the home screen its figures, so it never competes with them.
    QTimer::singleShot(kCheckDelayMs, window, [window, file = Paths::databaseFile()] {
        // Shared by the worker, which writes it, and the finished handler, which reads it, so it
        // lives as long as either needs it. No lock is needed, because the thread has done its
        // writing before it reports that it finished.
        auto damage = std::make_shared<QString>();
        QThread *worker = QThread::create([damage, file] { *damage = BackupService::findDamage(file); });
        // The thread object has no parent and removes itself once its work is over.
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // With `window` as context the handler runs on the interface thread, where popups are
        // allowed, and is dropped if the window is gone by then.
        connect(worker, &QThread::finished, window, [damage, window] {
            if (damage->isEmpty())
                return;
            // The banner stays on every screen; the popup tells it at once.
            DamageWarning::instance().report(*damage);
            showMessage(kDamagedText, window);
        });
        // Low priority lets the interface and other work go first while the whole file is read.
        worker->start(QThread::LowPriority);
    });
}

// Works in two steps: the service prepares a copy first, and only when that succeeded is the user
// asked where to put it. A damaged database is therefore reported before any file name is chosen.
void Backup::_backupDatabase()
{
    const QString failed = QStringLiteral("لم يتم إنشاء النسخة الاحتياطية");
    BackupService service;
    BackupOutcome prepared;
    {
        WaitCursor wait;
        prepared = service.prepareBackup();
    }
    if (!prepared.ok()) {
        showMessage(prepared.status == BackupStatus::Damaged ? kDamagedBackupText : failed, this);
        return;
    }
    // Proposes the file name of the prepared copy, but in the documents folder.
    const QString suggested = QDir(Paths::documentsDir()).filePath(QFileInfo(prepared.path).fileName());
    const QString destination =
        FileDialogs::getSaveFileName(this, QStringLiteral("عمل نسخة احتياطية"), suggested, QString());
    // Cancelling the file dialog ends the action without a message; the prepared copy is left
    // where the service put it.
    if (destination.isEmpty())
        return;
    BackupOutcome saved;
    {
        WaitCursor wait;
        saved = service.saveBackup(prepared.path, destination);
    }
    // Success gets the notice that fades by itself, while a failure gets a popup.
    if (saved.ok())
        BottomNotice::display(QStringLiteral("تم إنشاء نسخة احتياطية بنجاح"), this);
    else
        showMessage(saved.status == BackupStatus::Damaged ? kDamagedBackupText : failed, this);
}

namespace {

// One decimal of 1,048,576 bytes each: 157,286,400 bytes read as 150.0. It words the needed and
// free space when the disk is too full.
QString megabytes(qint64 bytes)
{
    return isolateLtr(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)) + QStringLiteral(" ميغابايت");
}

// Asks a yes/cancel question; true when the user confirmed.
bool confirm(QWidget *parent, const QString &title, const QString &message, const QString &yes)
{
    // Only the yes callback sets this, so closing the dialog in some other way counts as a
    // refusal. The callback refers to a local variable, which holds because execDialog() returns
    // only after the dialog has closed.
    bool confirmed = false;
    ConfirmationDialog dialog(title, message, yes,
                              [&confirmed](QDialog *shown) {
                                  confirmed = true;
                                  shown->accept();
                              },
                              parent);
    dialog.setObjectName(QStringLiteral("restoreQuestion"));
    execDialog(&dialog);
    return confirmed;
}

// All three values go into one arg() call, which fills the places in a single pass; with chained
// calls, a percent sign and digit inside a value could be taken for the next place.
QString restoreQuestion(const RestorePreview &preview)
{
    return QStringLiteral("ستحل بيانات هذا الملف محل البيانات الحالية.\n"
                          "تاريخ الملف: %1\nعدد الطلاب: %2\nعدد الدفعات: %3\n"
                          "ستُحفظ قبل الاستعادة نسخة أمان من البيانات الحالية.")
        .arg(isolateLtr(preview.fileTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
             isolateLtr(QString::number(preview.students)), isolateLtr(QString::number(preview.payments)));
}

QString brokenQuestion(const QList<BrokenReference> &broken)
{
    return QStringLiteral("في هذه النسخة %1 من السجلات تشير إلى سجلات غير موجودة، في الجداول: %2.\n"
                          "قد تظهر بعض البيانات بعد الاستعادة ناقصة. هل تريد استعادتها رغم ذلك؟ "
                          "سيُسجَّل هذا الاختيار في سجل العمليات.")
        .arg(isolateLtr(QString::number(brokenRows(broken))), describeBroken(broken));
}

} // namespace

// Only picks the file; cancelling the dialog leaves everything as it is.
void Backup::_restoreDatabase()
{
    const QString file =
        FileDialogs::getOpenFileName(this, QStringLiteral("استعادة نسخة احتياطية"), Paths::documentsDir(), QString());
    if (file.isEmpty())
        return;
    _restoreFile(file);
}

// The order matters: the file is previewed, the user agrees to its date and figures, then to
// broken references if there are some, and only then does the service touch the live data. Each
// refusal before that point returns with nothing changed.
void Backup::_restoreFile(const QString &file)
{
    RestorePreview preview;
    {
        WaitCursor wait;
        preview = BackupService::previewRestore(file);
    }
    const BackupStatus checked = preview.check.status;
    // Broken references do not rule a file out here, as it can still be restored if the user
    // accepts the gaps; each other status but Done ends the attempt.
    if (checked != BackupStatus::Done && checked != BackupStatus::BrokenReferences) {
        showMessage(QStringLiteral("الملف المختار ليس نسخة احتياطية صالحة"), this);
        return;
    }
    if (!confirm(this, QStringLiteral("استعادة نسخة احتياطية"), restoreQuestion(preview), QStringLiteral("استعادة")))
        return;
    // Comes from the check, not from the answer, but a refusal returns just below. The service is
    // therefore told to accept broken references only after the user agreed to both questions.
    const bool allowBroken = checked == BackupStatus::BrokenReferences;
    if (allowBroken && !confirm(this, QStringLiteral("مراجع مكسورة"), brokenQuestion(preview.check.broken),
                                QStringLiteral("استعادة رغم ذلك")))
        return;

    BackupService service;
    BackupOutcome outcome;
    {
        WaitCursor wait;
        outcome = service.restore(file, allowBroken);
    }
    const QString unchanged = QStringLiteral("تعذر استعادة النسخة الاحتياطية، ولم تتغير البيانات الحالية");
    // Each case but Done returns, so the code after the switch is for success. There is no
    // default, which lets the compiler warn about a status without a case; such a status would run
    // on into the success notice.
    switch (outcome.status) {
    case BackupStatus::Done:
        break;
    // The user's own choice, so no message follows.
    case BackupStatus::Cancelled:
        return;
    // These can turn up although the preview passed, for example when the file was changed while
    // the questions were open.
    case BackupStatus::InvalidFile:
    case BackupStatus::SameAsLive:
    case BackupStatus::BrokenReferences:
        showMessage(QStringLiteral("الملف المختار ليس نسخة احتياطية صالحة"), this);
        return;
    case BackupStatus::NoSpace:
        showMessage(QStringLiteral("لا توجد مساحة كافية على القرص للاستعادة: تحتاج %1 والمتاح %2. "
                                   "لم يتغير شيء في البيانات الحالية.")
                        .arg(megabytes(outcome.neededBytes), megabytes(outcome.freeBytes)),
                    this);
        return;
    // Different causes with one result for the user: the current data did not change, and the
    // message says just that.
    case BackupStatus::SafetyCopyFailed:
    case BackupStatus::WriteFailed:
    case BackupStatus::DeleteFailed:
    case BackupStatus::Damaged:
        showMessage(unchanged, this);
        return;
    // Unlike the cases above, the previous data had to be put back, so the text must not claim
    // that nothing was touched.
    case BackupStatus::RolledBack:
        showMessage(QStringLiteral("تعذر استعادة النسخة الاحتياطية، وتمت إعادة البيانات السابقة"), this);
        return;
    // The previous data is not back in place here, so the message must name where it is kept;
    // outcome.path holds that location.
    case BackupStatus::Failed:
        showMessage(QStringLiteral("تعذر استعادة النسخة الاحتياطية، والبيانات السابقة محفوظة في %1")
                        .arg(isolateLtr(QDir::toNativeSeparators(outcome.path))),
                    this);
        return;
    }

    QString notice = QStringLiteral("تم استعادة النسخة الاحتياطية بنجاح");
    if (!outcome.path.isEmpty())
        notice += QStringLiteral("\nالبيانات السابقة محفوظة في %1").arg(isolateLtr(QDir::toNativeSeparators(outcome.path)));
    // A notice with a path is longer and has something to note down, so it gets its own display
    // time. It is shown before the restart because it finds its window through this page.
    BottomNotice::display(notice, this, outcome.path.isEmpty() ? kNoticeMs : kSafetyNoticeMs);
    // The restart replaces the frame this page sits in: nothing of the page is used after it.
    if (const std::function<void()> restart = restartAction())
        restart();
}

// The wipe is in the callback given to the dialog, so calling this method alone deletes nothing.
void Backup::_wipeDatabase()
{
    customShowDialog(this, [this] {
        BackupOutcome outcome;
        {
            // Ends with the block, so the normal cursor is back before the result is shown.
            WaitCursor wait;
            BackupService service;
            outcome = service.wipe();
        }
        showMessage(outcome.ok() ? QStringLiteral("تم الحذف بنجاح ✔") : QStringLiteral("لم يتم الحذف"), this);
    });
}

} // namespace calvetra
