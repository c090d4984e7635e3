/*
 * Copies the saved institute settings into a value that documents keep, and combines it with a
 * document's own two lines into a header block. canPrintHeader is the test to make before printing
 * such a header.
 */
#include "print/InstituteHeader.h"

#include "print/TableDocument.h"
#include "text/Bidi.h"

namespace calvetra {

HeaderBlock InstituteHeader::block(const QString &firstLine, const QString &secondLine) const
{
    HeaderBlock header;
    header.title = title;
    header.subtitle = subtitle;
    header.logo = logo;
    header.firstLine = firstLine;
    header.secondLine = secondLine;
    return header;
}

QString InstituteHeader::yearLine() const
{
    return QStringLiteral("السنة الدراسية : ") + isolateLtr(year);
}

InstituteHeader InstituteHeader::fromSettings(const InstituteSettings &settings)
{
    InstituteHeader header;
    header.title = settings.titleApp;
    header.subtitle = settings.subTitleApp;
    header.year = settings.theYear;
    header.address = settings.theAddress;
    header.phone = settings.thePhone;
    header.logo = QImage::fromData(settings.logoApp);
    // A stored logo that is no picture (an older or restored file) would leave a gap in the header.
    if (header.logo.isNull())
        header.logo = QImage::fromData(AppSettings::defaultLogo());
    return header;
}

bool canPrintHeader(const InstituteSettings &settings)
{
    // Year, address and phone may be missing. The logo only has to hold bytes: one that does not
    // decode still passes, and fromSettings replaces it with the default.
    return settings.present && !settings.titleApp.isEmpty() && !settings.subTitleApp.isEmpty() &&
           !settings.logoApp.isEmpty();
}

} // namespace calvetra
