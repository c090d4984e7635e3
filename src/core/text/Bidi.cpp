#include "text/Bidi.h"

namespace calvetra {

namespace {

constexpr char16_t kLri = u'\u2066';
constexpr char16_t kRli = u'\u2067';
constexpr char16_t kFsi = u'\u2068';
constexpr char16_t kPdi = u'\u2069';

QString isolate(char16_t opener, const QString &text)
{
    if (text.isEmpty())
        return text;
    return QChar(opener) + text + QChar(kPdi);
}

} // namespace

QString isolateLtr(const QString &text)
{
    return isolate(kLri, text);
}

QString isolateRtl(const QString &text)
{
    return isolate(kRli, text);
}

QString isolateAuto(const QString &text)
{
    return isolate(kFsi, text);
}

Qt::LayoutDirection readingDirection(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

int readingDirectionFlag(const QString &text)
{
    return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

QString lecturePeriod(const QString &start, const QString &end)
{
    return isolateRtl(isolateLtr(start) + QStringLiteral(" ألى ") + isolateLtr(end));
}

} // namespace calvetra
