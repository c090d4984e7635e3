#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"
#include "print/TableDocument.h"

namespace calvetra {

// The class list's file in the temporary folder, also the name the preview saves it under.
inline const QString kClassListFile = QStringLiteral("student_info.pdf");

// The class list's table: "#" (the row's position from 1), the name, both phones and the card code;
// a phone or code that is NULL, empty or "null" reads kNoneText.
TableData classListTable(const Rows &rows);

// The class list document of student rows (keys stud_name, phone1, phone2, code) of one level,
// shift and sections, under the given institute header.
DocumentBuilder classListDocument(const Rows &rows, const QString &shift, const QString &sections,
                                  const QString &levelTitle, const InstituteHeader &header);

// Writes the class list to "student_info.pdf" in the temporary folder. The caller has checked that
// there are rows and a level title. Without saved institute settings nothing is written and the
// outcome is PrintError::SettingsMissing.
PrintOutcome printTable(const Rows &rows, const QString &shift, const QString &sections, const QString &levelTitle);

} // namespace calvetra
