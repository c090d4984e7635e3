/*
 * Builds an .xlsx file with libxlsxwriter under a temporary name, then copies it over the chosen
 * path when it is saved. The order of calls is a sheet, its rows, more sheets, then one save; rows
 * added before a sheet are ignored. Each value is turned by its column's kind into a number with a
 * format, or into text when it does not fit. Failures do not stop the calls: the first one is
 * remembered and save() reports it. The widest content of each column is tracked on the way, since
 * widths are set when a sheet is finished.
 */
#include "export/Workbook.h"

#include "app/Paths.h"
#include "text/Formats.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace calvetra::xlsx {

namespace {

// Column widths, in characters of the default font.
constexpr double kNarrowest = 6;
constexpr double kWidest = 60;
// Room for the autofilter's button beside a header.
constexpr int kFilterButton = 3;
constexpr int kSheetNameMax = 31;

// Day 0 of spreadsheet dates, placed so that days from March 1900 on get their usual number:
// 2024-01-01 is 45292.
const QDate kSerialEpoch(1899, 12, 30);

// The folder the library keeps its temporary files in, as its C calls take it. On Windows they take
// the ANSI code page, which may lack the letters of the user's name: the short form has none.
QByteArray temporaryFolder()
{
    const QString folder = QDir::toNativeSeparators(Paths::tempDir());
#ifdef Q_OS_WIN
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(reinterpret_cast<const wchar_t *>(folder.utf16()), shortPath, MAX_PATH);
    // 0 means the call failed, MAX_PATH or more that the buffer was too small; both fall back to
    // the long path below.
    if (length > 0 && length < MAX_PATH)
        return QString::fromWCharArray(shortPath, int(length)).toLocal8Bit();
#endif
    return QFile::encodeName(folder);
}

QString sheetName(const QString &wanted, const QSet<QString> &taken)
{
    QString name = wanted.trimmed();
    for (QChar &c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // Spreadsheets refuse a name that starts or ends with an apostrophe.
    while (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name = name.startsWith(QLatin1Char('\'')) ? name.mid(1) : name.chopped(1);
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    name = name.left(kSheetNameMax);
    QString unique = name;
    // Names are compared without case, as spreadsheets do. The name is cut to make room for the
    // suffix: " (2)" takes 4 characters, leaving 27 of the 31.
    for (int n = 2; taken.contains(unique.toCaseFolded()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(kSheetNameMax - int(suffix.size())) + suffix;
    }
    return unique;
}

// Text of nothing but spaces is blank too, while the number 0 is not and gets its cell.
bool isBlank(const QVariant &value)
{
    return isNullText(value) || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

std::optional<double> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        // The whole text must be a number in the C locale, so "1,500" and "12 kg" stay text; "nan"
        // parses but is not finite.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The moment a date column's value stands for, in the computer's own zone, and whether it is a
// day alone (which has no zone to move from).
std::pair<QDateTime, bool> momentOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return {value.toDateTime().toLocalTime(), false};
    case QMetaType::QDate:
        return {value.toDate().startOfDay(), true};
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Ten characters are the length of a bare ISO day such as 2024-03-05; a text of another
        // length goes to localFromDatabase().
        if (text.size() == 10) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            if (day.isValid())
                return {day.startOfDay(), true};
        }
        return {localFromDatabase(text), false};
    }
    default:
        return {};
    }
}

std::optional<QTime> timeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QTime)
        return value.toTime().isValid() ? std::optional(value.toTime()) : std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime().time();
    const QString text = value.toString().trimmed();
    for (const char *format : {"HH:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return parse12HourTime(text);
}

// Characters a number takes with its grouping.
int digitsOf(double number, bool grouped)
{
    // -1500 grouped takes 4 digits, 1 separator and 1 sign, so 6. Zero is set apart because its
    // logarithm is infinite, and small fractions have a negative one, hence the minimum of one
    // digit below.
    const int digits = number == 0 ? 1 : int(std::log10(std::fabs(number))) + 1;
    return std::max(digits, 1) + (grouped ? (std::max(digits, 1) - 1) / 3 : 0) + (number < 0 ? 1 : 0);
}

} // namespace

double serialOf(const QDateTime &local)
{
    // The fraction is the part of the day gone by: 2024-01-01 12:00 is 45292.5.
    return double(kSerialEpoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

struct Workbook::Private
{
    // Where the library writes the workbook before it takes the place of the chosen file.
    QString made;
    QByteArray tmpdir = temporaryFolder();
    // Owned here until workbook_close() frees it with its sheets and formats; null when it could
    // not start or is already closed.
    lxw_workbook *book = nullptr;
    QString failure;

    lxw_format *header = nullptr;
    lxw_format *text = nullptr;
    lxw_format *integer = nullptr;
    lxw_format *wholeMoney = nullptr;
    lxw_format *money = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *time = nullptr;

    lxw_worksheet *sheet = nullptr;
    // The name asked for, not the unique one, so that a continued sheet derives its name from the
    // same base.
    QString sheetName;
    QList<Column> columns;
    QList<int> widths;
    // Index of the last row written in the current sheet; 0 is the header.
    lxw_row_t row = 0;
    qint64 written = 0;
    QSet<QString> names;

    void nextRow(Workbook &book);

    bool check(lxw_error error, const char *what)
    {
        // The first failure is kept, as later ones may merely follow from it.
        if (error != LXW_NO_ERROR && failure.isEmpty())
            failure = QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
        return error == LXW_NO_ERROR;
    }

    lxw_format *format(const char *numberFormat)
    {
        lxw_format *shape = workbook_add_format(book);
        format_set_num_format(shape, numberFormat);
        return shape;
    }

    void open()
    {
        {
            // A free name, its file closed for good (Windows refuses a second opening of a file a
            // QTemporaryFile still holds).
            QTemporaryFile reserve(QDir(Paths::tempDir()).filePath(QStringLiteral("calvetra-export-XXXXXX.xlsx")));
            // The name must stay taken after `reserve` is gone; the destructor of Workbook removes
            // the file.
            reserve.setAutoRemove(false);
            if (!reserve.open()) {
                failure = QStringLiteral("cannot make a temporary file in ") + Paths::tempDir();
                return;
            }
            made = reserve.fileName();
        }
        // In the constant memory mode a row is flushed once a later one begins, so cells must be
        // written from the top row down.
        lxw_workbook_options options = {};
        // Rows go to a temporary file as they come, so a long list takes little memory and time.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir.data();
        book = workbook_new_opt(made.toUtf8().constData(), &options);
        if (!book) {
            failure = QStringLiteral("cannot start the workbook");
            return;
        }
        header = workbook_add_format(book);
        format_set_bold(header);
        format_set_bg_color(header, 0xDDEBF7);
        format_set_bottom(header, LXW_BORDER_THIN);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        text = format("@");
        integer = format("0");
        wholeMoney = format("#,##0");
        money = format("#,##0.00");
        date = format("yyyy-mm-dd");
        dateTime = format("yyyy-mm-dd hh:mm:ss");
        time = format("hh:mm:ss");
    }

    // Must run before the sheet's columns and widths are replaced or the book is closed; a second
    // call does nothing.
    void finishSheet()
    {
        if (!sheet)
            return;
        const auto last = lxw_col_t(columns.size() - 1);
        if (!columns.isEmpty())
            check(worksheet_autofilter(sheet, 0, 0, row, last), "autofilter");
        // Two characters of margin are added, then the limits applied: 20 characters give 22, 70
        // give 60.
        for (int i = 0; i < columns.size(); ++i)
            check(worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i),
                                       std::clamp(double(widths.at(i)) + 2, kNarrowest, kWidest), nullptr),
                  "column width");
        sheet = nullptr;
    }

    void writeText(lxw_col_t col, const QString &value)
    {
        // Spreadsheets hold at most 32,767 characters in a cell.
        const QString kept = value.left(32767);
        widths[col] = std::max(widths[col], int(kept.size()));
        check(worksheet_write_string(sheet, row, col, kept.toUtf8().constData(), text), "text cell");
    }

    void writeNumber(lxw_col_t col, double number, lxw_format *shape, int characters)
    {
        widths[col] = std::max(widths[col], characters);
        check(worksheet_write_number(sheet, row, col, number, shape), "number cell");
    }

    // A value that cannot be read as its column's kind breaks out of the switch and is written as
    // text, so odd stored data still shows up.
    void write(lxw_col_t col, Kind kind, const QVariant &value)
    {
        if (isBlank(value))
            return;
        switch (kind) {
        case Kind::Text:
            break;
        case Kind::Integer:
        case Kind::Number:
        case Kind::Money:
            if (const std::optional<double> number = numberOf(value)) {
                // 1500 is shown as 1,500 and 1500.5 as 1,500.50, the 3 being the point and two
                // decimals. An Integer with a fraction takes the general format, because "0" would
                // show 2.5 rounded.
                const bool whole = *number == std::floor(*number);
                if (kind == Kind::Money)
                    writeNumber(col, *number, whole ? wholeMoney : money, digitsOf(*number, true) + (whole ? 0 : 3));
                else if (kind == Kind::Integer && whole)
                    writeNumber(col, *number, integer, digitsOf(*number, false));
                else
                    writeNumber(col, *number, nullptr, int(QString::number(*number).size()));
                return;
            }
            break;
        case Kind::Date:
        case Kind::DateTime:
            if (const auto [at, dayOnly] = momentOf(value); at.isValid()) {
                // A day without a time is shown as a day even in a DateTime column, not with an
                // invented midnight. The widths 10 and 19 are the lengths of the two formats.
                if (kind == Kind::Date || dayOnly)
                    writeNumber(col, double(kSerialEpoch.daysTo(at.date())), date, 10);
                else
                    writeNumber(col, serialOf(at), dateTime, 19);
                return;
            }
            break;
        case Kind::Time:
            if (const std::optional<QTime> at = timeOf(value)) {
                writeNumber(col, at->msecsSinceStartOfDay() / 86400000.0, time, 8);
                return;
            }
            break;
        }
        writeText(col, value.toString());
    }
};

Workbook::Workbook()
    : d(std::make_unique<Private>())
{
    // A failure here leaves `book` null: later calls do nothing and save() gives the reason.
    d->open();
}

// Closing comes first because it still writes to `made`, which is then removed. After save()
// `book` is null and just the temporary file is left to remove.
Workbook::~Workbook()
{
    // A workbook never saved is dropped with its temporary files.
    if (d->book)
        workbook_close(d->book);
    if (!d->made.isEmpty())
        QFile::remove(d->made);
}

void Workbook::addSheet(const QString &name, const QList<Column> &columns)
{
    if (!d->book)
        return;
    d->finishSheet();
    const QString unique = sheetName(name, d->names);
    d->names.insert(unique.toCaseFolded());
    d->sheet = workbook_add_worksheet(d->book, unique.toUtf8().constData());
    if (!d->sheet) {
        d->check(LXW_ERROR_MEMORY_MALLOC_FAILED, "sheet");
        return;
    }
    d->sheetName = name;
    d->columns = columns;
    d->widths.clear();
    d->row = 0;
    worksheet_right_to_left(d->sheet);
    worksheet_freeze_panes(d->sheet, 1, 0);
    for (int i = 0; i < columns.size(); ++i) {
        d->widths << int(columns.at(i).title.size()) + kFilterButton;
        d->check(worksheet_write_string(d->sheet, 0, lxw_col_t(i), columns.at(i).title.toUtf8().constData(), d->header),
                 "header");
    }
}

// `row` can reach LXW_ROW_MAX - 1, so of 1,048,576 rows a sheet gives one to the header and
// 1,048,575 to the list. The columns are passed as a copy because addSheet() assigns to the very
// member they come from.
void Workbook::Private::nextRow(Workbook &book)
{
    // A list longer than a sheet holds goes on in another sheet of the same name and header.
    if (row + 1 >= LXW_ROW_MAX)
        book.addSheet(sheetName, QList<Column>(columns));
    ++row;
    ++written;
}

void Workbook::addRow(const QVariantList &values)
{
    if (!d->sheet)
        return;
    d->nextRow(*this);
    // Values are matched by position: surplus ones are ignored, missing ones leave empty cells.
    const int count = std::min(int(values.size()), int(d->columns.size()));
    for (int i = 0; i < count; ++i)
        d->write(lxw_col_t(i), d->columns.at(i).kind, values.at(i));
}

void Workbook::addRow(const Row &row)
{
    if (!d->sheet)
        return;
    d->nextRow(*this);
    for (int i = 0; i < d->columns.size(); ++i)
        d->write(lxw_col_t(i), d->columns.at(i).kind, d->columns.at(i).of(row));
}

void Workbook::addTable(const Table &table)
{
    addSheet(table.name, table.columns);
    for (const Row &row : table.rows)
        addRow(row);
}

qint64 Workbook::rowsWritten() const
{
    return d->written;
}

// Works once: the book is closed here, and another call returns false. On failure the file at
// `path` stays as it was, because the new content replaces it only on commit().
bool Workbook::save(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!d->book)
        return fail(d->failure);
    d->finishSheet();
    const lxw_error closed = workbook_close(d->book);
    // Cleared at once, before the returns below, so the destructor does not close it again.
    d->book = nullptr;
    if (!d->failure.isEmpty())
        return fail(d->failure);
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("closing the workbook: ") + QString::fromUtf8(lxw_strerror(closed)));
    // The finished workbook takes the place of the file at `path` in one step.
    QFile written(d->made);
    QSaveFile target(path);
    if (!written.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read back ") + written.fileName());
    if (!target.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + target.errorString());
    while (!written.atEnd()) {
        // Blocks of 1 MiB keep memory low; an empty block before the end is a read error.
        const QByteArray block = written.read(1 << 20);
        if (block.isEmpty() || target.write(block) != block.size())
            return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + target.errorString());
    }
    if (!target.commit())
        return fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + target.errorString());
    return true;
}

bool writeWorkbook(const QString &path, const QList<Table> &tables, QString *error)
{
    Workbook book;
    for (const Table &table : tables)
        book.addTable(table);
    // The temporary file is removed when `book` goes out of scope, whether or not this succeeds.
    return book.save(path, error);
}

} // namespace calvetra::xlsx
