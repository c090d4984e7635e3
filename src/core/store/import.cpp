#include "db/DatabaseManager.h"
#include "store/StudentsImport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace calvetra {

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
        const QString name = QStringView(text).mid(start, i - start).trimmed().toString();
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
        SQLite::Transaction transaction(db);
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
