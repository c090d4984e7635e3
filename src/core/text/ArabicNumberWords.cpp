/*
 * Spells a whole number in Arabic words by splitting off its leading group of up to three digits
 * and naming the scale. The public convert checks the text, strips the sign and leading zeros, and
 * picks a WordTable method by digit count. From four digits up, that method calls convert again
 * for the digits below the scale, so the two recurse until three digits or fewer remain. Zero
 * parts are written out on the way and taken away by clean, which runs at every level.
 */
#include "text/ArabicNumberWords.h"

#include <QRegularExpression>

namespace calvetra {

namespace {

// Indexed by the number itself, 0 to 12; 0 to 9 also serve as the units word before a tens word.
const char16_t *const kUnits[] = {u"صفر",  u"واحد",   u"اثنان", u"ثلاثة", u"أربعة",   u"خمسة",    u"ستة",
                                  u"سبعة", u"ثمانية", u"تسعة",  u"عشرة",  u"أحد عشر", u"اثنى عشر"};

// Index 0 is never used: a tens digit of 0 is read as a unit.
const char16_t *const kTens[] = {u"",      u"عشر",  u"عشرون", u"ثلاثون", u"أربعون",
                                 u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};

const char16_t *const kHundreds[] = {u"صفر",     u"مائة",   u"مئتان",   u"ثلاثمائة", u"أربعمائة",
                                     u"خمسمائة", u"ستمائة", u"سبعمائة", u"ثمانمائة", u"تسعمائة"};

// The forms of one scale word: for one, for two, plural (3 to 10) and accusative (11 to 99).
struct ScaleForms
{
    const char16_t *one;
    const char16_t *two;
    const char16_t *plural;
    const char16_t *accusative;
};

// The fields are filled by position, so each constant must keep the order one, two, plural,
// accusative.
constexpr ScaleForms kThousand{u"ألف", u"ألفان", u"آلاف", u"ألفًا"};
constexpr ScaleForms kMillion{u"مليون", u"مليونان", u"ملايين", u"مليونًا"};
constexpr ScaleForms kBillion{u"مليار", u"ملياران", u"مليارات", u"مليارًا"};
constexpr ScaleForms kTrillion{u"تريليون", u"تريليونان", u"تريليونات", u"تريليونًا"};

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Works only for the characters 0 to 9, which the pattern in convert has already ensured.
int digitAt(const QString &digits, qsizetype i)
{
    return digits.at(i).unicode() - u'0';
}

// The word tables and the splitting rules. Zero parts are written as "صفر" and dropped when the
// whole text is cleaned at the end.
class WordTable
{
public:
    // Covers 0 to 99. Up to 12 the word comes straight from the table; 13 to 19 add the ten after
    // the unit; from 20 the unit comes first, so 25 gives "خمسة وعشرون". For 20 the unit is the
    // zero word, which clean later drops.
    QString oneTen(int n) const
    {
        if (n < 0)
            return word(kUnits[0]);
        if (n <= 12)
            return word(kUnits[n]);
        const int tens = n / 10;
        const int units = n % 10;
        if (tens == 1)
            return word(kUnits[units]) + QStringLiteral(" عشر");
        return word(kUnits[units]) + QStringLiteral(" و") + word(kTens[tens]);
    }

    QString hundred(const QString &digits) const
    {
        const QString padded = digits.rightJustified(3, QLatin1Char('0'));
        // For "345" this joins the word for 300 with oneTen(45). For "100" the second part is the
        // zero word, again left to clean.
        return word(kHundreds[digitAt(padded, 0)]) + QStringLiteral(" و") + oneTen(getNth(padded, 1, 2).toInt());
    }

    QString thousand(const QString &n) const { return thousandsTrillions(kThousand, 0, n); }

    QString million(const QString &n) const { return thousandsTrillions(kMillion, 3, n); }

    QString billion(const QString &n) const { return thousandsTrillions(kBillion, 6, n); }

    QString trillion(const QString &n) const { return thousandsTrillions(kTrillion, 9, n); }

    // The leading one to three digits name how many of the scale; the last k + 3 digits follow
    // as their own number.
    QString thousandsTrillions(const ScaleForms &forms, int k, const QString &n) const
    {
        // Going through a number drops the zeros at the front of the rest: for "1005" the last
        // three digits "005" become 5, and the result is "ألف وخمسة".
        QString rest = ArabicNumberWords::convert(QString::number(getNthReverse(n, k + 4).toLongLong()));
        // convert gives the empty text for zero, so the zero word is put back; otherwise 1000
        // would end in a bare "و" that clean does not remove.
        if (rest.isEmpty())
            rest = word(kUnits[0]);
        const QString tail = QStringLiteral(" و") + rest;
        const qsizetype length = n.size();

        // k is the number of digits below the scale less three, so k + 4, k + 5 and k + 6 mean
        // one, two or three leading digits. For millions k is 3 and the lengths are 7, 8 and 9.
        if (length == k + 4) {
            const int d = digitAt(n, 0);
            if (d == 1)
                return word(forms.one) + tail;
            if (d == 2)
                return word(forms.two) + tail;
            return word(kUnits[d]) + QLatin1Char(' ') + word(forms.plural) + tail;
        }
        if (length == k + 5) {
            const int dd = getNth(n, 0, 1).toInt();
            // 10 still takes the plural, as in "عشرة آلاف"; 11 to 99 take the accusative.
            return oneTen(dd) + QLatin1Char(' ') + word(dd == 10 ? forms.plural : forms.accusative) + tail;
        }
        if (length == k + 6) {
            const QString ddd = getNth(n, 0, 2);
            // A count ending in 00 takes the singular form, so 300000 uses "ألف" while 345000 uses
            // "ألفًا".
            const bool roundHundreds = getNth(ddd, 1, 2) == QLatin1String("00");
            return hundred(ddd) + QLatin1Char(' ') + word(roundHundreds ? forms.one : forms.accusative) + tail;
        }
        return QString();
    }

    // Characters from position i to position j, both included.
    static QString getNth(const QString &text, qsizetype i, qsizetype j) { return text.mid(i, j - i + 1); }

    // The last n - 1 characters.
    static QString getNthReverse(const QString &text, qsizetype n) { return text.right(n - 1); }
};

// The bare zero word must be removed last: taken out first, it would leave the joining "و"
// standing alone. Only the words go, not the space before them, so 1000 ends as "ألف" and a space.
QString clean(QString text)
{
    text.remove(QStringLiteral("وصفر"));
    text.remove(QStringLiteral("وundefined"));
    text.remove(QStringLiteral("صفر و"));
    text.remove(QStringLiteral("صفر"));
    text.replace(QStringLiteral("مائتا أ"), QStringLiteral("مئتان أ"));
    text.replace(QStringLiteral("مائتا م"), QStringLiteral("مئتان م"));
    return text;
}

} // namespace

QString ArabicNumberWords::convert(const QString &number)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    if (!decimal.match(number).hasMatch())
        return QString();

    if (number.startsWith(QLatin1Char('-'))) {
        // The pattern allows a single minus sign, so this recursion goes one level deep. "-0" has
        // no words and stays empty instead of becoming a lone "سالب".
        const QString words = convert(number.mid(1));
        return words.isEmpty() ? QString() : QStringLiteral("سالب ") + words;
    }
    // The length is measured before leading zeros are stripped, so they count towards the limit,
    // while a minus sign is already gone.
    if (number.size() >= 15)
        return QString();

    // Leading zeros would be read as a count of the scale.
    QString digits = number;
    // Keeps the last digit, so "000" becomes "0" and not an empty text.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);

    const WordTable table;
    QString words;
    switch (digits.size()) {
    case 1:
    case 2:
        words = table.oneTen(digits.toInt());
        break;
    case 3:
        words = table.hundred(digits);
        break;
    case 4:
    case 5:
    case 6:
        words = table.thousand(digits);
        break;
    case 7:
    case 8:
    case 9:
        words = table.million(digits);
        break;
    case 10:
    case 11:
    case 12:
        words = table.billion(digits);
        break;
    // Only 13 and 14 digits arrive here, since longer texts were turned away above.
    default:
        words = table.trillion(digits);
        break;
    }
    return clean(words);
}

} // namespace calvetra
