#include "AdminCommands.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// The library's debug lines are for the program's console; the tool prints its own messages.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && qEnvironmentVariableIsEmpty("CALVETRA_ADMIN_VERBOSE"))
        return;
    fprintf(stderr, "%s\n", message.toUtf8().constData());
}
} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Everything the tool prints is UTF-8 (Arabic names); a console must read it as such.
    SetConsoleOutputCP(CP_UTF8);
#endif
    qInstallMessageHandler(quietDebug);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Calvetra"));
    QCoreApplication::setApplicationName(QStringLiteral("Calvetra"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return calvetra::admin::run(QCoreApplication::arguments().mid(1), out, err);
}
