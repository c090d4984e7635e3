/*
 * Turns a failure to open the database into a message for the user in two steps: the exception is
 * first sorted into an OpenProblem, then that value selects an Arabic text. Callers can act on the
 * value without comparing texts. Both steps have a general fallback, so an unfamiliar error still
 * gets a message.
 */
#include "db/OpenProblem.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace calvetra {

OpenProblem openProblemOf(const std::exception &error)
{
    // A refusal already carries its reason. Newer, Foreign, NotAFile and OpenElsewhere can come
    // only from here, as no SQLite code below maps to them.
    if (const auto *refused = dynamic_cast<const DatabaseRefused *>(&error))
        return refused->problem();
    const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&error);
    if (!sqlite)
        return OpenProblem::Other;
    // The cases are primary result codes. An extended one such as SQLITE_READONLY_DIRECTORY (1544)
    // keeps its primary code in the low byte (8, SQLITE_READONLY) and would reach the default if
    // it arrived whole.
    switch (sqlite->getErrorCode()) {
    case SQLITE_NOTADB:
        return OpenProblem::NotADatabase;
    case SQLITE_CORRUPT:
        return OpenProblem::Damaged;
    case SQLITE_FULL:
        return OpenProblem::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenProblem::Locked;
    case SQLITE_READONLY:
    // SQLite also reports this when it cannot create a journal beside the file, hence the folder
    // in the ReadOnly text.
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return OpenProblem::ReadOnly;
    default:
        return OpenProblem::Other;
    }
}

QString openProblemText(OpenProblem problem)
{
    switch (problem) {
    case OpenProblem::NotADatabase:
        return QStringLiteral("ملف قاعدة البيانات ليس قاعدة بيانات صالحة.");
    case OpenProblem::Foreign:
        return QStringLiteral("ملف قاعدة البيانات يخص برنامجاً آخر، ولم يتم تغيير أي شيء فيه.");
    case OpenProblem::Damaged:
        return QStringLiteral("ملف قاعدة البيانات تالف. استعد نسخة احتياطية سليمة.");
    case OpenProblem::DiskFull:
        return QStringLiteral("القرص ممتلئ، فلا يمكن فتح قاعدة البيانات أو تحديثها. أفرغ بعض المساحة ثم أعد المحاولة.");
    case OpenProblem::Locked:
        return QStringLiteral("ملف قاعدة البيانات مستخدم من برنامج آخر الآن. أغلقه ثم أعد المحاولة.");
    case OpenProblem::ReadOnly:
        return QStringLiteral("لا يمكن الكتابة في ملف قاعدة البيانات أو في مجلده. تحقق من صلاحيات المجلد.");
    case OpenProblem::Newer:
        return QStringLiteral("ملف قاعدة البيانات من إصدار أحدث من البرنامج. ثبّت الإصدار الأحدث لفتحه.");
    case OpenProblem::NotAFile:
        return QStringLiteral("يوجد مجلد في مكان ملف قاعدة البيانات وبنفس اسمه، فلا يمكن فتح البيانات. انقل هذا "
                              "المجلد أو غيّر اسمه ثم شغّل البرنامج من جديد.");
    case OpenProblem::OpenElsewhere:
        return QStringLiteral("ملف قاعدة البيانات مفتوح الآن في نسخة أخرى من البرنامج. استخدم تلك النسخة، أو "
                              "أغلقها ثم أعد المحاولة.");
    // Leaves the switch for the general text, which also serves a value outside the enumeration.
    case OpenProblem::Other:
        break;
    }
    return QStringLiteral("تعذر فتح ملف قاعدة البيانات أو تحديثه، ولم يتم تغيير أي شيء فيه.");
}

} // namespace calvetra
