/*
 * Keeps one process-wide set of institute details, created on first use with the built-in logo.
 * Loading, clearing and resetting change that same object in place, so a reference from current()
 * shows later changes.
 */
#include "settings/AppSettings.h"

#include "settings/DefaultLogo.h"

namespace calvetra::AppSettings {

namespace {
InstituteSettings &settings()
{
    static InstituteSettings value = [] {
        InstituteSettings initial;
        initial.logoApp = defaultLogo();
        return initial;
    }();
    return value;
}

QString textOf(const Row &row, const char *key)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isNull() ? QString() : value.toString();
}
} // namespace

const InstituteSettings &current()
{
    return settings();
}

void loadFromRow(const Row &row)
{
    InstituteSettings &s = settings();
    s.present = textOf(row, "infoApp") == QLatin1String("1");
    s.titleApp = textOf(row, "titleApp");
    s.subTitleApp = textOf(row, "subTitleApp");
    s.descriptionApp = textOf(row, "descriptionApp");
    s.theYear = textOf(row, "theYear");
    s.theAddress = textOf(row, "theAddress");
    s.thePhone = textOf(row, "thePhone");
    // A row without a logo leaves this empty; the built-in picture is not put back.
    s.logoApp = QByteArray::fromBase64(textOf(row, "logoApp").toLatin1());
}

void clearPresent()
{
    settings().present = false;
}

void reset()
{
    // The fresh value has an empty logo, so the built-in one has to be set after it.
    settings() = InstituteSettings{};
    settings().logoApp = defaultLogo();
}

QByteArray defaultLogo()
{
    return QByteArray::fromBase64(QByteArray(defaultLogoBase64()));
}

} // namespace calvetra::AppSettings
