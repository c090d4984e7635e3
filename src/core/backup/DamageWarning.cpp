/*
 * Holds one process-wide damage text and signals only when it changes.
 */
#include "backup/DamageWarning.h"

#include <QDebug>

namespace calvetra {

DamageWarning &DamageWarning::instance()
{
    static DamageWarning warning;
    return warning;
}

void DamageWarning::report(const QString &detail)
{
    // An empty text means sound to active(), so a placeholder replaces it.
    const QString kept = detail.isEmpty() ? QStringLiteral("damaged") : detail;
    if (kept == m_detail)
        return;
    qDebug().noquote() << QStringLiteral("The database is damaged: ") + kept;
    m_detail = kept;
    emit changed();
}

void DamageWarning::clear()
{
    if (m_detail.isEmpty())
        return;
    // Emptied before the signal, so directly connected slots see active() false.
    m_detail.clear();
    emit changed();
}

} // namespace calvetra
