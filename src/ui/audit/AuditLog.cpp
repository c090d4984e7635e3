/*
 * Shows the audit log as a filtered list of cards, with the result of the log's chain check above
 * it. The filter widgets hold the only filter state: filter() reads them for the list and the
 * export, and filterLine() puts the same choice into words for the print. Changes of kind or day
 * call getData directly, while typing goes through m_searchDelay first. getData gives the model a
 * page reader instead of all the rows. The chain check runs when the screen opens and on refresh,
 * not on a filter change.
 */
#include "audit/AuditLog.h"

#include "app/Clock.h"
#include "audit/AuditTrail.h"
#include "common/AppBar.h"
#include "common/ExcelExport.h"
#include "common/ListBody.h"
#include "common/MessagePopup.h"
#include "common/Navigator.h"
#include "common/Pickers.h"
#include "common/ShowPDF.h"
#include "export/Sheets.h"
#include "print/AuditLogDocument.h"
#include "text/Bidi.h"
#include "text/Formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace calvetra {

namespace {

constexpr int kPad = 12;
// Has to hold what paintCard stacks up, which takes 33 pixels plus three font lines. With a line
// of 18 the text ends at 87, above the rule at 102; a larger font or another line needs a larger
// value.
constexpr int kHeight = 104;

// Right-aligned, right-to-left, one line cut with "…" when too long.
void drawLine(QPainter *painter, const QRect &rect, const QString &text, const QColor &color, qreal scale = 1.0,
              bool bold = false)
{
    // Saved and restored so that the scale does not build up from call to call. The font has to be
    // sized in points, because pointSizeF() gives -1 for one sized in pixels.
    painter->save();
    QFont font = painter->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    painter->setFont(font);
    painter->setPen(color);
    // Measured after setFont, since the metrics follow the painter's current font and bold text is
    // wider.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    // In right-to-left text Qt mirrors AlignRight to the left edge; AlignAbsolute keeps it on the
    // right.
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(QRectF(rect), shown, option);
    painter->restore();
}

QColor kindColour(const QString &kind)
{
    // The first match wins, so the order decides. A kind like "student-deleted" would be red
    // although it starts with "student", and "student-added" would be orange, because the prefix
    // is tested before "-added".
    if (kind.endsWith(QLatin1String("-deleted")) || kind == QLatin1String("wipe"))
        return QColor(0xE5, 0x39, 0x35);
    if (kind.endsWith(QLatin1String("-changed")) || kind.startsWith(QLatin1String("student")))
        return QColor(0xF5, 0x7C, 0x00);
    if (kind.endsWith(QLatin1String("-added")) || kind == QLatin1String("import"))
        return QColor(0x43, 0xA0, 0x47);
    return QColor(0x3F, 0x51, 0xB5);
}


} // namespace

int AuditCard::cardHeight(const Row &) const
{
    return kHeight;
}

void AuditCard::paintCard(QPainter *painter, const QRect &rect, const Row &row, bool hovered) const
{
    paintCardBackground(painter, rect, Qt::white, hovered);
    const QString kind = row.value(QStringLiteral("kind")).toString();
    const QString label = audit::labelOf(kind);
    // Height of one line in the card's normal font; the vertical positions below are built from
    // it.
    const int line = painter->fontMetrics().height();

    // Right to left: the kind as a coloured chip, the record's number and time at the left end.
    painter->save();
    // The label is drawn in bold, so its width is measured in bold too. The extra 24 leaves 12
    // pixels on each side.
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    const int chipWidth = painter->fontMetrics().horizontalAdvance(label) + 24;
    painter->restore();
    // Anchored to the right edge, so a longer label grows to the left and the stamp gets the rest.
    // In a card 400 wide starting at 0, a label of 60 gives a chip starting at 303 and a stamp
    // area from 12 to 290.
    const QRect chip(rect.right() - kPad - chipWidth, rect.top() + 10, chipWidth, line + 8);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kindColour(kind));
    painter->drawRoundedRect(chip, chip.height() / 2.0, chip.height() / 2.0);
    painter->restore();
    painter->save();
    painter->setFont(bold);
    painter->setPen(Qt::white);
    painter->drawText(chip, Qt::AlignCenter, label);
    painter->restore();

    // U+2066 and U+2069 enclose the number and time as a left-to-right run, so neighbouring Arabic
    // rules cannot reorder the "#", the digits and the time.
    const QString stamp = QStringLiteral("\u2066#") + row.value(QStringLiteral("id")).toString() +
                          QStringLiteral("  ") + audit::localStamp(row.value(QStringLiteral("time")).toString()) +
                          QStringLiteral("\u2069");
    painter->save();
    painter->setPen(QColor(0x75, 0x75, 0x75));
    painter->drawText(QRect(rect.left() + kPad, chip.top(), chip.left() - rect.left() - 2 * kPad, chip.height()),
                      Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, stamp);
    painter->restore();

    const int width = rect.width() - 2 * kPad;
    // Each line starts a fixed step below the chip, so a taller font moves both down together.
    drawLine(painter, QRect(rect.left() + kPad, chip.bottom() + 8, width, line + 4),
             isolateDates(row.value(QStringLiteral("description")).toString()), Qt::black, 1.0, true);
    drawLine(painter, QRect(rect.left() + kPad, chip.bottom() + 12 + line, width, line + 4),
             isolateDates(audit::valuesSummary(row)), QColor(0x61, 0x61, 0x61), 0.9);
    painter->fillRect(QRect(rect.left() + kPad, rect.bottom() - 1, width, 1), QColor(0xEE, 0xEE, 0xEE));
}

// m_list is taken from m_body, and members are initialised in the order the class declares them,
// so m_body has to be declared first.
AuditLog::AuditLog(QWidget *parent)
    : QWidget(parent)
    , m_warning(new QLabel(this))
    , m_anchorNote(new QLabel(this))
    , m_kind(new QComboBox(this))
    , m_dayOn(new QCheckBox(QStringLiteral("يوم محدد"), this))
    , m_day(new QDateEdit(Clock::today(), this))
    , m_search(new QLineEdit(this))
    , m_searchDelay(new QTimer(this))
    , m_body(new ListBody(QStringLiteral("لا توجد عمليات مسجلة"), this))
    , m_list(m_body->list())
{
    setObjectName(QStringLiteral("AuditLog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("سجل العمليات"), this);
    bar->addRefreshAction([this] { reload(); });
    QToolButton *print =
        bar->addAction(AppBar::glyph(QStringLiteral("print")), QStringLiteral("طباعة"), [this] { printList(); });
    print->setObjectName(QStringLiteral("printButton"));
    addExcelButton(bar, [this] {
        // Years of records: read and written off the window's thread.
        exportToExcel(
            this, QStringLiteral("سجل العمليات"), [filter = filter()](SQLite::Database &db, xlsx::Workbook &book) {
                // The filter was read from the widgets when the button was pressed and travels as
                // a copy, so this code touches no widget while it runs. It reads through the
                // database handed to it.
                book.addTable({QStringLiteral("سجل العمليات"), xlsx::sheets::auditLog(), audit::read(db, filter)});
            });
    });
    layout->addWidget(bar);

    m_warning->setObjectName(QStringLiteral("chainWarning"));
    // Keeps Qt from treating anything in the message as markup.
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setWordWrap(true);
    m_warning->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_warning->setStyleSheet(
        QStringLiteral("background: #FFEBEE; color: #B71C1C; padding: 10px 16px; font-weight: bold;"));
    // Hidden until checkChain decides; the note below starts the same way.
    m_warning->hide();
    layout->addWidget(m_warning);
    // What the anchor says besides a problem: a log from elsewhere, records older than the anchor.
    m_anchorNote->setObjectName(QStringLiteral("anchorNote"));
    m_anchorNote->setTextFormat(Qt::PlainText);
    m_anchorNote->setWordWrap(true);
    m_anchorNote->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_anchorNote->setStyleSheet(QStringLiteral("background: #FFF8E1; color: #5D4037; padding: 8px 16px;"));
    m_anchorNote->hide();
    layout->addWidget(m_anchorNote);

    auto *filters = new QWidget(this);
    // Read from the right: the kind, the day, then the search filling the rest.
    filters->setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(16, 10, 16, 6);
    row->setSpacing(10);
    m_kind->setObjectName(QStringLiteral("kindFilter"));
    m_kind->addItem(QStringLiteral("كل العمليات"), QString());
    // The key goes along as item data, so filter() works with the key and never with the Arabic
    // label.
    for (const audit::KindName &kind : audit::kinds())
        m_kind->addItem(kind.label, kind.key);
    m_dayOn->setObjectName(QStringLiteral("dayFilter"));
    m_day->setObjectName(QStringLiteral("dayEdit"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setLayoutDirection(Qt::LeftToRight);
    // Western digits whatever the computer's locale, as everywhere else.
    m_day->setLocale(pickerLocale());
    styleCalendar(m_day->calendarWidget());
    // Matches the unticked day box; the toggled handler keeps the two in step from here on.
    m_day->setEnabled(false);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("بحث في العمليات"));
    m_search->setClearButtonEnabled(true);
    row->addWidget(m_kind);
    row->addWidget(m_dayOn);
    row->addWidget(m_day);
    row->addWidget(m_search, 1);
    layout->addWidget(filters);
    layout->addWidget(m_body, 1);

    m_list->setCardDelegate(new AuditCard(m_list));
    // Each change of the text restarts the 250 ms, so five letters typed 100 ms apart cause one
    // read, 250 ms after the last.
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(250);
    connect(m_searchDelay, &QTimer::timeout, this, &AuditLog::getData);
    // QTimer::start has several overloads; this picks the one without arguments, so the typed text
    // is dropped and the interval set above applies.
    connect(m_search, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    // Connected after the box is filled, because adding the first item moves the current index
    // from -1 to 0 and would start a read during construction.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &AuditLog::getData);
    connect(m_dayOn, &QCheckBox::toggled, this, [this](bool on) {
        m_day->setEnabled(on);
        getData();
    });
    // A date counts only while the day box is ticked, so other changes cause no read.
    connect(m_day, &QDateEdit::dateChanged, this, [this] {
        if (m_dayOn->isChecked())
            getData();
    });

    // Comes last because it reads the filter widgets and fills the list, which must all be set up
    // by then.
    reload();
}

void AuditLog::checkChain()
{
    try {
        const audit::ChainReport chain = audit::checkLog();
        // The warning depends on intact(), the note on whether it has any text, so both can show
        // at once. If the check throws, the error is logged and the labels not yet updated stay as
        // they were.
        m_warning->setText(chain.arabic());
        m_warning->setVisible(!chain.intact());
        m_anchorNote->setText(chain.anchorArabic());
        m_anchorNote->setVisible(!m_anchorNote->text().isEmpty());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error checking the log: ") + QString::fromUtf8(error.what());
    }
}

void AuditLog::reload()
{
    checkChain();
    getData();
}

void AuditLog::getData()
{
    // This read already uses the current search text, so a wait still running would only repeat
    // it.
    m_searchDelay->stop();
    m_body->showState(true);
    try {
        // Years of records: the cards are read a page at a time as they come into view.
        m_list->rowModel()->setPagedRows([filter = filter()](int offset, int limit) {
            // The filter is captured once, so later pages belong to the same selection even if the
            // widgets have changed since. The captured copy is const in the lambda, so each call
            // sets offset and limit on a copy of its own.
            audit::Filter page = filter;
            page.offset = offset;
            page.limit = limit;
            return audit::readLog(page);
        });
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error reading the log: ") + QString::fromUtf8(error.what());
        // Replaces the rows of the previous filter, which would otherwise stand under a selection
        // they do not belong to.
        m_list->rowModel()->setRows({});
    }
    // Placed after the catch so that the loading state ends on a failed read as well.
    m_body->showState(false);
}

audit::Filter AuditLog::filter() const
{
    audit::Filter chosen;
    chosen.kind = m_kind->currentData().toString();
    // Without the tick, day keeps its default value and the date in the disabled field is not
    // used.
    if (m_dayOn->isChecked())
        chosen.day = m_day->date();
    chosen.search = m_search->text();
    return chosen;
}

QString AuditLog::filterLine() const
{
    // The kind is named in every case; day and search join when set. With the day unticked and
    // only spaces in the search, the kind stands alone without a " / ".
    QStringList parts{QStringLiteral("العملية : ") + m_kind->currentText()};
    if (m_dayOn->isChecked())
        parts << QStringLiteral("اليوم : \u2066") + m_day->date().toString(Qt::ISODate) + QStringLiteral("\u2069");
    if (!m_search->text().trimmed().isEmpty())
        parts << QStringLiteral("البحث : ") + m_search->text().trimmed();
    return parts.join(QStringLiteral(" / "));
}

// The filter's wording is fixed when the button is pressed, while the records are fetched when the
// callback runs. The callback uses this widget's model, so the widget has to exist until then.
void AuditLog::printList()
{
    // No first page, no records at all.
    if (m_list->rowModel()->rowCount() == 0)
        return showMessage(QStringLiteral("لا توجد عمليات للطباعة"), this);
    // Reading the pages not read yet is part of the wait.
    openPrintPreview(this, [this, line = filterLine()] { return printAuditLog(m_list->rowModel()->allRows(), line); });
}

} // namespace calvetra
