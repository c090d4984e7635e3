#pragma once

class QCoreApplication;

namespace calvetra {

// Loads Qt's own Arabic texts (qtbase_ar.qm from Qt's translations folder), so the file, save and
// print dialogs and the standard buttons speak Arabic. Without the file the program runs on with
// Qt's English texts; the answer says whether they were loaded. The layout direction stays left
// to right either way.
bool installQtArabic(QCoreApplication &app);

} // namespace calvetra
