#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

namespace calvetra {

namespace {
// Sent by a tool that only wants to know whether the program runs.
const QString kProbe = QStringLiteral("--calvetra-probe");
} // namespace

QString SingleInstance::defaultKey()
{
    const QByteArray fromEnv = qgetenv("CALVETRA_INSTANCE_ID");
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    // One name per user, so two accounts on one computer each get their own copy.
    const QByteArray user = QDir::homePath().toUtf8();
    return QStringLiteral("calvetra-") +
           QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex().left(12));
}

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QStringList &arguments)
{
    if (sendTo(arguments))
        return false;

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        // Nobody answered, so whatever holds the name was left behind by a crash.
        QLocalServer::removeServer(m_key);
        if (!m_server->listen(m_key)) {
            // Another copy may have started at the same moment.
            if (sendTo(arguments))
                return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
}

bool SingleInstance::sendTo(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(500))
        return false;
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    socket.write(message);
    socket.flush();
    socket.waitForBytesWritten(1000);
    // A Windows pipe drops what the other side has not read yet when we hang up: wait for its word
    // (it answers from its event loop, which may be busy for a moment).
    socket.waitForReadyRead(5000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

bool SingleInstance::isRunning(const QString &key)
{
    return SingleInstance(key).sendTo({kProbe});
}

void SingleInstance::readConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        auto handled = std::make_shared<bool>(false);
        // Handles the message once it is whole (then answers, so the sender may hang up) or once the
        // sender has hung up.
        auto take = [this, socket, buffer, handled](bool hungUp) {
            if (*handled)
                return;
            buffer->append(socket->readAll());
            QJsonParseError error;
            const QJsonDocument message = QJsonDocument::fromJson(*buffer, &error);
            if (error.error != QJsonParseError::NoError && !hungUp)
                return;
            *handled = true;
            if (!hungUp) {
                socket->write("1");
                socket->flush();
            }
            QStringList arguments;
            for (const QJsonValue &value : message.array())
                arguments << value.toString();
            if (arguments != QStringList{kProbe})
                emit activated(arguments);
        };
        connect(socket, &QLocalSocket::readyRead, socket, [take] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [take, socket] {
            take(true);
            socket->deleteLater();
        });
        // A quick sender may be gone before we look.
        if (socket->state() == QLocalSocket::UnconnectedState) {
            take(true);
            socket->deleteLater();
        } else if (socket->bytesAvailable() > 0) {
            take(false);
        }
    }
}

} // namespace calvetra
