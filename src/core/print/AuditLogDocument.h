#pragma once

#include "db/Rows.h"
#include "print/InstituteHeader.h"
#include "print/PrintOutcome.h"
#include "print/TableDocument.h"

#include <optional>

namespace calvetra {

inline const QString kAuditLogFile = QStringLiteral("audit_log.pdf");

// The log's table: "#" (the record's id), the local time, the kind, the description and the values.
TableData auditLogTable(const Rows &records);

// The printed log of the records shown, with the filter that chose them on a line of its own. Under
// the institute's header when its details were saved, under the title alone otherwise.
DocumentBuilder auditLogDocument(const Rows &records, const QString &filterLine,
                                 const std::optional<InstituteHeader> &header);

// Writes the log to "audit_log.pdf" in the temporary folder.
PrintOutcome printAuditLog(const Rows &records, const QString &filterLine);

} // namespace calvetra
