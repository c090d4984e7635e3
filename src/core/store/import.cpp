#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"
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

DecodedText decodeImportFile(const QByteArray &bytes)
{
    std::optional<QString> text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = decodeAs(bytes.mid(3), "UTF-8");
    else if (bytes.startsWith("\xFF\xFE"))
        text = decodeAs(bytes.mid(2), "UTF-16LE");
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeAs(bytes.mid(2), "UTF-16BE");
    else if (!bytes.contains('\0'))
        text = decodeAs(bytes, "UTF-8");
    // Not UTF-8: Windows' Arabic code page, which gives every byte but a NUL some character.
    if (!text && !bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") &&
        !bytes.startsWith("\xEF\xBB\xBF"))
        text = decodeAs(bytes, "WINDOWS-1256");
    if (!text)
        return {{}, QStringLiteral("not UTF-8, UTF-16 with a byte-order mark or Windows-1256 text")};
    if (!isPlainText(*text))
        return {{}, QStringLiteral("it holds control characters or bytes that are not text")};
    return {*text, {}};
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
        name = name.trimmed();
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
            bindValue(insert, 1, entry.value(nameKey));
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
