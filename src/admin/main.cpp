#include "AdminCommands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// The library's debug lines are for the program's console; the tool prints its own messages.
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && qEnvironmentVariableIsEmpty("CALVETRA_ADMIN_VERBOSE"))
        return;
    fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietDebug);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Calvetra"));
    QCoreApplication::setApplicationName(QStringLiteral("Calvetra"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return calvetra::admin::run(QCoreApplication::arguments().mid(1), out, err);
}
