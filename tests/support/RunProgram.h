#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace calvetra::test {

// The program ("calvetra") or tool built next to the tests, or "" when it was not built there.
inline QString builtProgram(const QString &name)
{
#ifdef Q_OS_WIN
    const QString file = qEnvironmentVariable("CALVETRA_BIN_DIR") + QLatin1Char('/') + name + QStringLiteral(".exe");
#else
    const QString file = qEnvironmentVariable("CALVETRA_BIN_DIR") + QLatin1Char('/') + name;
#endif
    return QFile::exists(file) ? file : QString();
}

// The environment of a program a test starts: a home of its own (documents and settings under
// `home`), the instance name `key`, no screen.
inline QProcessEnvironment programEnvironment(const QString &home, const QString &key)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CALVETRA_INSTANCE_ID"), key);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace calvetra::test
