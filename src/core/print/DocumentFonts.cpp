#include "print/DocumentFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace calvetra::DocumentFonts {

namespace {
QString registerFont(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}
} // namespace

QString family(bool bold)
{
    static const QString regular = registerFont(QStringLiteral(":/assets/fonts/Hacen Tunisia.ttf"));
    static const QString boldFamily = registerFont(QStringLiteral(":/assets/fonts/Hacen Tunisia Bold.ttf"));
    // The files hold the open font that Debian also ships; its family serves if loading failed.
    const QString &found = bold ? boldFamily : regular;
    return found.isEmpty() ? QStringLiteral("Noto Kufi Arabic") : found;
}

QFont font(qreal points, bool bold)
{
    // The Arabic font has no Latin letters; Cairo, also compiled in, draws them ("A1", "[A, B]")
    // instead of whatever the system would pick.
    static const QString latin = registerFont(QStringLiteral(":/assets/fonts/Cairo-Regular.ttf"));
    static const QString latinBold = registerFont(QStringLiteral(":/assets/fonts/Cairo-Bold.ttf"));
    QFont f;
    f.setFamilies(QStringList{family(bold), bold ? latinBold : latin});
    f.setBold(bold);
    f.setPixelSize(qMax(1, qRound(points)));
    // Unhinted outlines keep the measured widths equal to the printed ones at every resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

} // namespace calvetra::DocumentFonts
