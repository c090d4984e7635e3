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
    return header;
}

bool canPrintHeader(const InstituteSettings &settings)
{
    return settings.present && !settings.titleApp.isEmpty() && !settings.subTitleApp.isEmpty() &&
           !settings.logoApp.isEmpty();
}

} // namespace calvetra
