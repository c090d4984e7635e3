#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace calvetra::test {

// One cell of a workbook as a spreadsheet reads it: text or a number, and the number format of its
// style ("@", "#,##0", "yyyy-mm-dd hh:mm:ss"; "General" for none).
struct XlsxCell
{
    enum Type { Empty, Text, Number } type = Empty;

    QString text;
    double number = 0;
    QString format;

    // A number with a date or time format, as the moment it stands for.
    QDateTime moment() const;
};

struct XlsxSheet
{
    QString name;
    bool rightToLeft = false;
    int frozenRows = 0;
    QString autoFilter;          // "A1:H3"
    QMap<int, double> widths;    // by column, from 0
    QList<QList<XlsxCell>> rows; // the header first; every row as long as the widest

    const XlsxCell &cell(int row, int column) const;
    // The column whose header is `title`; -1 when none is.
    int column(const QString &title) const;
};

// Reads an .xlsx file back (unzipped with zlib, its XML parsed); empty when it is not one.
QList<XlsxSheet> readXlsx(const QString &path);

} // namespace calvetra::test
