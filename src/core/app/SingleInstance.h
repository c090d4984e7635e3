#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace calvetra {

// Lets one copy of the program run. The first copy listens on a local socket; a later copy
// sends it its command-line arguments as a JSON list and is told to exit.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The socket name used by the program; CALVETRA_INSTANCE_ID in the environment overrides
    // it so that tests never meet a copy the user is running.
    static QString defaultKey();

    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now listens); false when another copy received
    // `arguments` and this one should exit.
    bool claim(const QStringList &arguments);

    // Whether a copy is listening under `key`, asked so quietly that it does not come forward.
    static bool isRunning(const QString &key);

signals:
    // A later copy started; the window should come to the front.
    void activated(const QStringList &arguments);

private:
    bool sendTo(const QStringList &arguments);
    void readConnection();

    QString m_key;
    QLocalServer *m_server = nullptr;
};

} // namespace calvetra
