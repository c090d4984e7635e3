/*
 * Runs the audit log query and the chain check on the DatabaseManager singleton's database.
 */
#include "audit/AuditTrail.h"
#include "db/DatabaseManager.h"

namespace calvetra::audit {

Rows readLog(const Filter &filter)
{
    return read(DatabaseManager::instance().database(), filter);
}

ChainReport checkLog()
{
    return verifyChain(DatabaseManager::instance().database());
}

} // namespace calvetra::audit
