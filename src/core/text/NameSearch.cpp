/*
 * Brings names and queries to one comparable form, then matches them by plain substring search.
 * searchForm expands compatibility characters where there are some, drops the marks that isDropped
 * knows and passes each remaining character through folded. NameQuery runs searchForm once on the
 * typed text, so matches does no folding of its own: a name handed to it must already be in search
 * form, or spelling variants will not meet. searchDigits shares folded but keeps nothing except
 * the digits.
 */
#include "text/NameSearch.h"

#include <algorithm>

namespace calvetra {

namespace {

// Marks that change neither the letters nor what staff mean: tashkeel, Quranic signs, tatweel,
// zero-width and direction marks.
bool isDropped(char16_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || c == 0x061C || (c >= 0x064B && c <= 0x065F) || c == 0x0640 || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

char16_t folded(char16_t c)
{
    switch (c) {
    case 0x0622: // آ
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
    case 0x0672:
    case 0x0673:
    case 0x0675:
        return 0x0627; // ا
    case 0x0629:       // ة
        return 0x0647; // ه
    case 0x0649:       // ى
    case 0x0626:       // ئ
    case 0x06CC:       // Persian ی
    case 0x0678:
        return 0x064A; // ي
    case 0x0624:       // ؤ
    case 0x0676:
        return 0x0648; // و
    case 0x06A9:       // Persian ک
    case 0x06AA:
        return 0x0643; // ك
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9)
        return char16_t(u'0' + (c - 0x06F0));
    return QChar(c).toCaseFolded().unicode();
}

// Presentation forms (pasted from PDFs and old documents) and full-width letters.
bool needsCompatibility(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFC) || (u >= 0xFF01 && u <= 0xFF5E))
            return true;
    }
    return false;
}

} // namespace

QString searchForm(QStringView text)
{
    // Declared outside the block because text is pointed at it: a string local to the if would be
    // gone while the loop still reads the view.
    QString decomposed;
    if (needsCompatibility(text)) {
        decomposed = text.toString().normalized(QString::NormalizationForm_KC);
        text = decomposed;
    }
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            // A space is only remembered here and written before the next kept character. Leading
            // space is dropped because out is still empty, trailing space because nothing follows:
            // "  ab  c " gives "ab c".
            pendingSpace = !out.isEmpty();
            continue;
        }
        const char16_t u = c.unicode();
        if (isDropped(u))
            continue;
        if (pendingSpace) {
            out += QLatin1Char(' ');
            pendingSpace = false;
        }
        out += QChar(folded(u));
    }
    return out;
}

QString searchDigits(QStringView text)
{
    QString digits;
    for (QChar c : text) {
        char16_t u = c.unicode();
        // No compatibility step runs in this function, and folded leaves full-width digits as they
        // are, so they are mapped here.
        if (u >= 0xFF10 && u <= 0xFF19) // full-width
            u = char16_t(u'0' + (u - 0xFF10));
        else
            u = folded(u);
        if (u >= u'0' && u <= u'9')
            digits += QChar(u);
    }
    return digits;
}

NameQuery::NameQuery(QStringView text)
    : m_text(searchForm(text))
{
    m_words = m_text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_words.removeDuplicates();
    // The longest word first: it rules out most names at the first test.
    std::stable_sort(m_words.begin(), m_words.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString digits;
    for (QChar c : std::as_const(m_text)) {
        if (c == QLatin1Char(' '))
            continue;
        // One other character ends the check with m_digits still empty, so isNumber is false:
        // "0770 12" gives "077012", "12a" gives nothing.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
        digits += c;
    }
    m_digits = digits;
}

bool NameQuery::matches(QStringView name) const
{
    for (const QString &word : m_words) {
        if (!name.contains(word))
            return false;
    }
    return true;
}

} // namespace calvetra
