#include "print/InstituteHeader.h"

namespace calvetra {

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
    return settings.present && !settings.titleApp.isEmpty() && !settings.subTitleApp.isEmpty() &&
           !settings.logoApp.isEmpty();
}

} // namespace calvetra
