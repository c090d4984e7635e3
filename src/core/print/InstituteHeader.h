#pragma once

#include "settings/AppSettings.h"

#include <QImage>
#include <QString>

namespace calvetra {

struct HeaderBlock;

// The institute's details as a document prints them, copied when the document is made so that a
// later layout (another paper size, printing) shows the same header.
struct InstituteHeader
{
    QString title;
    QString subtitle;
    QString year;
    QString address;
    QString phone;
    QImage logo;

    static InstituteHeader fromSettings(const InstituteSettings &settings = AppSettings::current());

    // The documents' header: this title, subtitle and logo above two lines of the document's own.
    HeaderBlock block(const QString &firstLine, const QString &secondLine) const;
    // "السنة الدراسية : 2024-2025", the year kept left to right after the Arabic.
    QString yearLine() const;
};

// True when the saved settings hold what every document header needs: they were saved, with a
// title, a subtitle and a logo.
bool canPrintHeader(const InstituteSettings &settings = AppSettings::current());

} // namespace calvetra
