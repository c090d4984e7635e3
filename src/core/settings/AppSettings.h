#pragma once

#include "db/Rows.h"

#include <QByteArray>
#include <QString>

namespace calvetra {

// The institute's own details held in memory while the program runs. Printed documents read the
// name, code, year and logo; attendance and payments record the year.
struct InstituteSettings
{
    bool present = false; // true once a saved row with infoApp "1" was loaded
    QString titleApp;
    QString subTitleApp;
    QString descriptionApp;
    QString theYear;
    QString theAddress;
    QString thePhone;
    QByteArray logoApp; // picture bytes; the built-in logo until a row is loaded
};

namespace AppSettings {

// The settings in force (starts with the built-in logo and present = false).
const InstituteSettings &current();

// Takes the values of a `setting` row: the flag from infoApp read as text, the texts (empty
// when absent), the logo decoded from Base64.
void loadFromRow(const Row &row);

// After a wipe only the flag is cleared; the old values stay in memory.
void clearPresent();

// Back to the state of a new process (tests).
void reset();

// The built-in logo as picture bytes.
QByteArray defaultLogo();

} // namespace AppSettings

} // namespace calvetra
