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
    return {utcStamp(first), utcStamp(last.addDays(1))};
}

QString tillPeriodText(const QDate &first, const QDate &last)
{
    const QString from = isolateLtr(first.toString(Qt::ISODate));
    if (first == last)
        return QStringLiteral("الصندوق ليوم ") + from;
    return QStringLiteral("الصندوق من ") + from + QStringLiteral(" إلى ") + isolateLtr(last.toString(Qt::ISODate));
}

QString tillTotalText(const Row &total)
{
    return QStringLiteral("العدد: ") + isolateLtr(total.value(QStringLiteral("payments")).toString()) +
           QStringLiteral(" — المجموع: ") + isolateLtr(TextMoney(total.value(QStringLiteral("total")))) +
           QLatin1Char(' ') + total.value(QStringLiteral("currency")).toString();
}

QString tillTimeText(const QVariant &stamp, bool withDate)
{
    const QDateTime local = localFromDatabase(stamp.toString());
    if (!local.isValid())
        return stamp.toString();
    const QString time = convertTo12HourFormat(local.time());
    return withDate ? local.date().toString(Qt::ISODate) + QLatin1Char(' ') + time : time;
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
        table.rows.append(QStringList{
            QString::number(++index), row.value(QStringLiteral("student")).toString(),
            textOrNone(row.value(QStringLiteral("title"))), TextMoney(row.value(QStringLiteral("money"))),
            row.value(QStringLiteral("currency")).toString(), row.value(QStringLiteral("payment_method")).toString(),
            tillTimeText(row.value(QStringLiteral("date")), withDate)});
    }
    return table;
}

DocumentBuilder tillDocument(const Rows &payments, const Rows &totals, const QDate &first, const QDate &last,
                             const InstituteHeader &header)
{
    const TableData table = tillTable(payments, first != last);
    QStringList totalLines;
    for (const Row &total : totals)
        totalLines << tillTotalText(total);
    if (totalLines.isEmpty())
        totalLines << QStringLiteral("لا توجد دفعات");
    const QString period = tillPeriodText(first, last);
    return [table, totalLines, period, header](QPagedPaintDevice &device, PaperSize paper) {
        TableDocument doc(device, PageFormat::standard(paper));
        if (!doc.isActive())
            return false;
        doc.addHeaderBlock(header.block(period, header.yearLine()));
        for (const QString &line : totalLines)
            doc.addText(line, TextStyle{14, true});
        doc.addRule(50);
        TableStyle style;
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
