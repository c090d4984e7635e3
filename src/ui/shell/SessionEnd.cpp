#include "shell/SessionEnd.h"

#include "db/DatabaseManager.h"

#include <QApplication>
#include <QDebug>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <windows.h>
#else
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace calvetra::SessionEnd {

namespace {

void endNow(const char *why)
{
    qDebug().noquote() << QStringLiteral("Closing at the system's request (%1)").arg(QLatin1String(why));
    // Leaves every event loop, modal dialogs included; main() then closes the database as after
    // the exit question.
    QCoreApplication::exit(0);
}

#ifdef Q_OS_WIN

class EndOfSession : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *result) override
    {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            // Nothing to ask: every save is already committed.
            *result = TRUE;
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            // Windows may end the process as soon as this message is answered: fold the log now.
            DatabaseManager::instance().close();
            endNow("end of session");
            *result = 0;
            return true;
        }
        return false;
    }
};

#else

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    const char byte = char(number);
    // Only async-signal-safe calls here; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

#endif

} // namespace

void install(QApplication &app)
{
#ifdef Q_OS_WIN
    static EndOfSession filter;
    app.installNativeEventFilter(&filter);
#else
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qDebug().noquote() << QStringLiteral("The system's requests to close are not watched");
        return;
    }
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (::read(g_pipe[0], &byte, 1) != 1)
            return;
        endNow(byte == SIGHUP ? "SIGHUP" : byte == SIGINT ? "SIGINT" : "SIGTERM");
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(number, &action, nullptr);
#endif
}

} // namespace calvetra::SessionEnd
