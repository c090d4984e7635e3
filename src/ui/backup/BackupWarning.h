#pragma once

#include "backup/WarningBanner.h"

#include <QTimer>

namespace calvetra {

// The lasting warning across the top of the window when the automatic copies stopped protecting
// the institute: the last attempt failed (folder missing, disk full, drive not plugged in) or the
// last verified copy is older than a few days. Its button leads to the backup page. The damage
// banner says more when the file itself is damaged, so this one steps aside then.
class BackupWarning : public WarningBanner
{
    Q_OBJECT

public:
    explicit BackupWarning(QWidget *parent = nullptr);

    // The text for the state the preferences hold at `now`; empty when there is nothing to say.
    static QString textFor(const QDateTime &now);

    // How often the age of the last copy is looked at again while the program stays open.
    static constexpr int kRecheckMs = 60 * 60 * 1000;

private:
    void follow();

    QTimer m_recheck;
};

} // namespace calvetra
