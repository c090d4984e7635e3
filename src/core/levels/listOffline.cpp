/*
 * Supplies the built-in level lists and holds the single list in force. A stored preference
 * becomes a list through listForPreference(), which does not put it in force; setDataClassSchool()
 * does that. dataClassSchool() and titleOf() read the shared list, so they find nothing until it
 * has been set.
 */
#include "levels/listOffline.h"

namespace calvetra::listOffline {

namespace {
// A static inside a function is built at the first call, so code running during static
// initialisation also finds a valid, empty list.
LevelList &inForce()
{
    static LevelList levels;
    return levels;
}
} // namespace

LevelList dataClassSchoolLanguage()
{
    return {
        {QStringLiteral("1"), QStringLiteral("متخرج")}, {QStringLiteral("2"), QStringLiteral("A1")},
        {QStringLiteral("3"), QStringLiteral("A2")},    {QStringLiteral("4"), QStringLiteral("B1")},
        {QStringLiteral("5"), QStringLiteral("B2")},    {QStringLiteral("6"), QStringLiteral("C1")},
        {QStringLiteral("7"), QStringLiteral("C2")},
    };
}

const LevelList &dataClassSchoolOriginal()
{
    static const LevelList levels = {
        {QStringLiteral("1"), QStringLiteral("متخرج")},
        {QStringLiteral("2"), QStringLiteral("أول ابتدائي")},
        {QStringLiteral("3"), QStringLiteral("ثاني ابتدائي")},
        {QStringLiteral("4"), QStringLiteral("ثالث ابتدائي")},
        {QStringLiteral("5"), QStringLiteral("رابع ابتدائي")},
        {QStringLiteral("6"), QStringLiteral("خامس ابتدائي")},
        {QStringLiteral("7"), QStringLiteral("سادس ابتدائي")},
        {QStringLiteral("8"), QStringLiteral("الاول متوسط")},
        {QStringLiteral("9"), QStringLiteral("الثاني متوسط")},
        {QStringLiteral("10"), QStringLiteral("الثالث متوسط")},
        {QStringLiteral("11"), QStringLiteral("الرابع الاعدادي")},
        {QStringLiteral("12"), QStringLiteral("الخامس الاعدادي")},
        {QStringLiteral("13"), QStringLiteral("السادس الاعدادي")},
    };
    return levels;
}

const LevelList &dataClassSchoolLevel()
{
    static const LevelList levels = [] {
        LevelList list{{QStringLiteral("1"), QStringLiteral("متخرج")}};
        // Id and level number differ by one because id 1 is taken: id 2 is level 1 and id 16 is
        // level 15.
        for (int id = 2; id <= 16; ++id)
            list.append({QString::number(id), QStringLiteral("المستوى ") + QString::number(id - 1)});
        return list;
    }();
    return levels;
}

// The reference is to the shared list itself, so a later setDataClassSchool() changes what it
// shows.
const LevelList &dataClassSchool()
{
    return inForce();
}

void setDataClassSchool(const LevelList &levels)
{
    inForce() = levels;
}

LevelList listForPreference(const QString &selectedLevelType)
{
    // A text that is empty but not null does not count as absent and falls through to the numbered
    // levels.
    if (selectedLevelType.isNull() || selectedLevelType == QLatin1String("language"))
        return dataClassSchoolLanguage();
    if (selectedLevelType == QLatin1String("original"))
        return dataClassSchoolOriginal();
    return dataClassSchoolLevel();
}

// Ids are compared as decimal text, so an entry stored as 02 would not match 2.
QString titleOf(int classId)
{
    const QString id = QString::number(classId);
    for (const Level &level : inForce()) {
        if (level.class_id == id)
            return level.class_title;
    }
    return {};
}

} // namespace calvetra::listOffline
