#pragma once

#include <QList>
#include <QString>

namespace calvetra {

// One class level as the forms offer it: the id as decimal text and its title.
struct Level
{
    QString class_id;
    QString class_title;
};

using LevelList = QList<Level>;

// The three built-in level lists and the one in force. Id 1 is the graduated level in each.
namespace listOffline {

LevelList dataClassSchoolLanguage();
const LevelList &dataClassSchoolOriginal();
const LevelList &dataClassSchoolLevel();

// The list every level choice of every screen is built from; empty until start-up sets it.
const LevelList &dataClassSchool();
void setDataClassSchool(const LevelList &levels);

// Absent or "language": the language levels; "original": the school classes; anything else:
// the numbered levels.
LevelList listForPreference(const QString &selectedLevelType);

// The title of a level id in the list in force, or the empty text.
QString titleOf(int classId);

} // namespace listOffline

} // namespace calvetra
