#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace calvetra {

// The form of a name that searching compares; names are stored and shown as typed. The alef
// forms (أ إ آ ٱ) become ا, ة becomes ه, ى and ئ become ي, ؤ becomes و, the Persian ک and ی
// become ك and ي; tashkeel, the superscript alef, tatweel and invisible direction marks go;
// Arabic-Indic and Persian digits become 0-9; letters are case-folded; any run of white space
// becomes one space, none at either end.
QString searchForm(QStringView text);

// The digits of a phone number or card code in search form ("٠٧٧٠-١٢٣" gives "0770123").
QString searchDigits(QStringView text);

// A typed query, prepared once and compared with many names in search form.
class NameQuery
{
public:
    explicit NameQuery(QStringView text);

    // Nothing to look for: every name matches.
    bool isEmpty() const { return m_text.isEmpty(); }

    // Only digits (spaces aside): phone numbers and card codes are searched too.
    bool isNumber() const { return !m_digits.isEmpty(); }

    const QString &text() const { return m_text; }

    // Every word of the query begins a word of the name, in any order.
    bool matches(QStringView name) const;

    // The name begins with the whole query; such names are listed first.
    bool begins(QStringView name) const { return name.startsWith(m_text); }

    // For a number query: the digits (or card code in search form) contain it.
    bool inNumber(QStringView digits) const { return isNumber() && digits.contains(m_digits); }

private:
    QString m_text;
    QStringList m_words;
    // Each word after a space, to find it at the start of a later word of the name.
    QStringList m_spaced;
    QString m_digits;
};

} // namespace calvetra
