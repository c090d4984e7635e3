/*
 * Wraps pieces of text in Unicode directional isolates so that mixed Arabic and Latin lines keep
 * their order. The public functions choose the opening mark and share isolate for the wrapping;
 * two more turn a text's own direction into Qt values for painting.
 */
#include "text/Bidi.h"

#include <QRegularExpression>

namespace calvetra {

namespace {

constexpr char16_t kLri = u'\u2066';
constexpr char16_t kRli = u'\u2067';
constexpr char16_t kFsi = u'\u2068';
constexpr char16_t kPdi = u'\u2069';

// One closing mark serves all three openers, and because every opener gets its own, isolated
// pieces can be nested.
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

QString isolateDates(const QString &text)
{
    static const QRegularExpression date(
        QStringLiteral("\\d{4}-\\d{1,2}-\\d{1,2}(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?"));
    QString shown;
    qsizetype from = 0;
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += text.mid(from, match.capturedStart() - from) + isolateLtr(match.captured());
        from = match.capturedEnd();
    }
    // A match always ends past position 0, so from still being 0 means no date was found and the
    // text goes back untouched. For "يوم 2026-12-15" the match runs from 4 to 14.
    return from == 0 ? text : shown + text.mid(from);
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
    // The outer isolate places the start time on the right, while the inner ones keep the digits
    // of each time in order.
    return isolateRtl(isolateLtr(start) + QStringLiteral(" ألى ") + isolateLtr(end));
}

} // namespace calvetra
