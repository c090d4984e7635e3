/*
 * Turns payment rows and per-currency totals into a printable till listing for a span of local
 * days. Rows and dates become finished texts first; tillDocument then packs these into a callback
 * that paints them once a device and a paper size are given. printTill joins this to the saved
 * institute header and the temporary file, while tillSpan separately gives the UTC bounds of such
 * a span.
 */
#include "print/TillDocument.h"

#include "text/Bidi.h"
#include "text/Formats.h"

namespace calvetra {

namespace {
QString utcStamp(const QDate &day)
{
    return QDateTime(day, QTime(0, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

TillSpan tillSpan(const QDate &first, const QDate &last)
{
    // The upper bound is the midnight that starts the day after last, so the whole last day lies
    // between the two. At UTC+3, 2024-03-05 alone gives 2024-03-04 21:00:00 and 2024-03-05
    // 21:00:00.
    return {utcStamp(first), utcStamp(last.addDays(1))};
}

QString tillPeriodText(const QDate &first, const QDate &last)
{
    const QString from = isolateLtr(dateText(first));
    if (first == last)
        return QStringLiteral("الصندوق ليوم ") + from;
    return QStringLiteral("الصندوق من ") + from + QStringLiteral(" إلى ") + isolateLtr(dateText(last));
}

QString tillTotalText(const Rows &totals)
{
    if (totals.isEmpty())
        return QStringLiteral("لا توجد دفعات");
    // Each totals row carries its own payment count, so two currencies with 3 and 1 payments give
    // 4, not 2.
    qint64 payments = 0;
    for (const Row &total : totals)
        payments += total.value(QStringLiteral("payments")).toLongLong();
    return QStringLiteral("العدد: ") + isolateLtr(QString::number(payments)) + QStringLiteral(" — المجموع: ") +
           moneyPerCurrency(totals, QStringLiteral("total"));
}

QString tillTimeText(const QVariant &stamp, bool withDate)
{
    return isolateLtr(withDate ? shownDateTime(stamp, TimeDetail::Minutes) : shownTime(stamp, TimeDetail::Minutes));
}

TableData tillTable(const Rows &payments, bool withDate)
{
    TableData table;
    table.headers = QStringList{QStringLiteral("#"),      QStringLiteral("الطالب"), QStringLiteral("الدورة"),
                                QStringLiteral("المبلغ"), QStringLiteral("العملة"), QStringLiteral("طريقة الدفع"),
                                QStringLiteral("الوقت")};
    table.rows.reserve(payments.size());
    int index = 0;
    for (const Row &row : payments) {
        // The cells follow the order of the headers above; the two lists must change together.
        table.rows.append(QStringList{
            QString::number(++index), row.value(QStringLiteral("student")).toString(),
            textOrNone(row.value(QStringLiteral("title"))), isolateLtr(TextMoney(row.value(QStringLiteral("money")))),
            row.value(QStringLiteral("currency")).toString(), row.value(QStringLiteral("payment_method")).toString(),
            tillTimeText(row.value(QStringLiteral("date")), withDate)});
    }
    return table;
}

DocumentBuilder tillDocument(const Rows &payments, const Rows &totals, const QDate &first, const QDate &last,
                             const InstituteHeader &header)
{
    // A range puts the date in the time cells, since a time alone would not tell its days apart.
    const TableData table = tillTable(payments, first != last);
    const QString totalLine = tillTotalText(totals);
    const QString period = tillPeriodText(first, last);
    // Captured by value, so the builder can run after the caller's rows and dates are gone.
    return [table, totalLine, period, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::standard(paper));
        if (!doc.isActive())
            return false;
        doc.addHeaderBlock(header.block(period, header.yearLine()));
        doc.addText(totalLine, TextStyle{14, true});
        doc.addRule(50);
        TableStyle style;
        // Matches the closing rule: 8 points above, 1 of line and 8 below.
        style.reserveBelowFirstPart = 17;
        doc.addPagedTable(table, style, [&doc] { doc.addRule(98); });
        return doc.finish();
    };
}

PrintOutcome printTill(const Rows &payments, const Rows &totals, const QDate &first, const QDate &last)
{
    if (!canPrintHeader())
        return PrintOutcome::failed(PrintError::SettingsMissing);
    return writeToTemp(kTillFile, kTillFile,
                       tillDocument(payments, totals, first, last, InstituteHeader::fromSettings()));
}

} // namespace calvetra
