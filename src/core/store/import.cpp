#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
#include "store/InputRules.h"
#include "store/StudentsImport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define CALVETRA_HAVE_ICONV 1
#else
#include <QStringDecoder>
#endif

#include <cerrno>
#include <optional>

namespace calvetra {

namespace {

// Decodes with the C library's converters (glibc iconv), or Qt's (ICU) where there is no iconv.
// Nothing when a byte sequence is not valid in that encoding.
std::optional<QString> decodeAs(const QByteArray &bytes, const char *encoding)
{
#ifdef CALVETRA_HAVE_ICONV
    iconv_t converter = iconv_open("UTF-8", encoding);
    if (converter == iconv_t(-1))
        return std::nullopt;
    QByteArray input = bytes;
    QByteArray output(input.size() * 4 + 16, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t rc = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (rc == size_t(-1) || inLeft != 0)
        return std::nullopt;
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
#else
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
#endif
}

// Text holds nothing but printable characters, tabs and line ends.
bool isPlainText(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F || c == 0xFFFD)
            return false;
    }
    return true;
}

} // namespace

namespace {

// A valid UTF-8 sequence of an Arabic letter: U+0600..U+06FF and U+0750..U+077F take two bytes,
// D8..DB or DD, then a continuation byte. Windows-1256 text would need a letter followed by one
// of a few rare signs to look like one.
bool holdsUtf8Arabic(const QByteArray &bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = uchar(bytes.at(i));
        const auto next = uchar(bytes.at(i + 1));
        if (((lead >= 0xD8 && lead <= 0xDB) || lead == 0xDD) && next >= 0x80 && next <= 0xBF &&
            (i + 2 >= bytes.size() || (uchar(bytes.at(i + 2)) & 0xC0) != 0x80))
            return true;
    }
    return false;
}

// The lines (from 1) that are not valid UTF-8.
QList<int> linesNotUtf8(const QByteArray &bytes)
{
    QList<int> lines;
    int number = 1;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes.at(i) != '\n')
            continue;
        if (!decodeAs(bytes.mid(start, i - start), "UTF-8"))
            lines << number;
        ++number;
        start = i + 1;
    }
    return lines;
}

} // namespace

DecodedText decodeImportFile(const QByteArray &bytes)
{
    std::optional<QString> text;
    const bool marked =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = decodeAs(bytes.mid(3), "UTF-8");
    else if (bytes.startsWith("\xFF\xFE"))
        text = decodeAs(bytes.mid(2), "UTF-16LE");
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeAs(bytes.mid(2), "UTF-16BE");
    else if (!bytes.contains('\0'))
        text = decodeAs(bytes, "UTF-8");
    if (!text && !marked && !bytes.contains('\0')) {
        // UTF-8 Arabic with a few broken bytes is not Windows-1256: read that way, every name
        // would be stored as junk. Only a file with no UTF-8 Arabic at all is.
        if (holdsUtf8Arabic(bytes)) {
            DecodedText refused;
            refused.badLines = linesNotUtf8(bytes);
            refused.error = QStringLiteral("UTF-8 text whose lines %1 are not valid UTF-8")
                                .arg([&] {
                                    QStringList numbers;
                                    for (const int line : refused.badLines)
                                        numbers << QString::number(line);
                                    return numbers.join(QStringLiteral(", "));
                                }());
            return refused;
        }
        text = decodeAs(bytes, "WINDOWS-1256");
    } else if (!text && bytes.startsWith("\xEF\xBB\xBF")) {
        DecodedText refused;
        refused.badLines = linesNotUtf8(bytes.mid(3));
        refused.error = QStringLiteral("UTF-8 text with lines that are not valid UTF-8");
        return refused;
    }
    if (!text)
        return {{}, QStringLiteral("not UTF-8, UTF-16 with a byte-order mark or Windows-1256 text"), {}};
    if (!isPlainText(*text))
        return {{}, QStringLiteral("it holds control characters or bytes that are not text"), {}};
    return {*text, {}, {}};
}

QList<int> longNameLines(const QString &text)
{
    QList<int> lines;
    const QStringList all = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!nameProblem(all.at(i)).isEmpty())
            lines << int(i + 1);
    }
    return lines;
}

Rows parseImportText(const QString &text)
{
    Rows entries;
    if (text.isEmpty())
        return entries;
    const QString nameKey = QStringLiteral("name");
    const QString genderKey = QStringLiteral("gender");
    qsizetype start = 0;
    // Walks the text once: a paste of thousands of lines should not be copied line by line twice.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
            continue;
        QString name = QStringView(text).mid(start, i - start).trimmed().toString();
        name.removeIf([](QChar ch) {
            return (ch.unicode() < 0x20 && ch != QLatin1Char('\t')) || ch.unicode() == 0x7F ||
                   ch == QChar::ReplacementCharacter;
        });
        name = storedName(name);
        if (!name.isEmpty())
            entries.append(Row{{nameKey, name}, {genderKey, kImportDefaultGender}});
        start = i + 1;
    }
    return entries;
}

Row DatabaseManager::addExcel(int classId, const QString &classType, const Rows &entries, const QString &study)
{
    Row result{{QStringLiteral("error"), false}, {QStringLiteral("msg"), QString()}};
    try {
        SQLite::Database &db = database();
        // One transaction and one prepared insert: thousands of names take milliseconds, and a
        // failing row leaves nothing behind (the transaction rolls back when it goes out of scope).
        audit::RecordedWrite transaction(db);
        SQLite::Statement insert(db, "INSERT INTO student (fullname, gender, class, classType, study) "
                                     "VALUES (?, ?, ?, ?, ?)");
        const QString nameKey = QStringLiteral("name");
        const QString genderKey = QStringLiteral("gender");
        const std::string section = classType.toStdString();
        const std::string shift = study.toStdString();
        for (const Row &entry : entries) {
            bindValue(insert, 1, saneName(entry.value(nameKey).toString()));
            bindValue(insert, 2, entry.value(genderKey));
            insert.bind(3, classId);
            insert.bind(4, section);
            insert.bind(5, shift);
            insert.exec();
            insert.reset();
        }
        if (!entries.isEmpty()) {
            QJsonObject after =
                audit::rowValues(db, "SELECT class_id AS class, class_title FROM classes WHERE class_id = ?", classId);
            after.insert(QStringLiteral("students"), entries.size());
            after.insert(QStringLiteral("classType"), classType);
            after.insert(QStringLiteral("study"), study);
            audit::append(db, {audit::Kind::Imported,
                               QStringLiteral("student"),
                               std::nullopt,
                               QStringLiteral("استيراد %1 طالب إلى %2، الشعبة %3، الدوام %4")
                                   .arg(entries.size())
                                   .arg(after.value(QStringLiteral("class_title")).toString(), classType, study),
                               {},
                               after});
        }
        transaction.commit();
        result.insert(QStringLiteral("msg"), QStringLiteral("تمت إضافة السجلات بنجاح"));
    } catch (const std::exception &error) {
        result.insert(QStringLiteral("error"), true);
        result.insert(QStringLiteral("msg"),
                      QString(QStringLiteral("حدث خطأ أثناء الإضافة: ") + QString::fromUtf8(error.what())));
    }
    return result;
}

} // namespace calvetra
