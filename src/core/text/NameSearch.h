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

    // Every word of the query occurs in the name, anywhere and in any order: a part of a name, a
    // joined compound ("الله" in "عبدالله") and everything found by containing the whole text.
    bool matches(QStringView name) const;

    // For a number query: the digits (or card code in search form) contain it.
    bool inNumber(QStringView digits) const { return isNumber() && digits.contains(m_digits); }

private:
    QString m_text;
    QStringList m_words;
    QString m_digits;
};

} // namespace calvetra
