#pragma once

#include <QObject>
#include <QString>

namespace calvetra {

// Whether the database in use was found damaged. Set by the background check, cleared once a
// restore or a wipe has replaced the file; the window's banner follows it on every screen.
class DamageWarning : public QObject
{
    Q_OBJECT

public:
    static DamageWarning &instance();

    bool active() const { return !m_detail.isEmpty(); }

    // What SQLite found, for the debug log; empty while the file is sound.
    QString detail() const { return m_detail; }

    void report(const QString &detail);
    void clear();

signals:
    void changed();

private:
    DamageWarning() = default;

    QString m_detail;
};

} // namespace calvetra
