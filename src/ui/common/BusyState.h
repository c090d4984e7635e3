#pragma once

#include <QWidget>
#include <functional>

namespace calvetra {

// Runs `work` once `host` shows that it is busy: the wait cursor, and over the host a veil with the
// busy circle and "جار التحميل…". The veil is painted before the work starts (the work waits for
// the event loop after a repaint), and both go when the work ends. A host already busy refuses a
// second request (a double click builds one document), answering false. When the host is gone
// before its turn, the work is dropped.
bool runWhenBusyShown(QWidget *host, std::function<void()> work);

// The veil of a host showing its busy state now, or nullptr.
QWidget *busyVeil(const QWidget *host);

} // namespace calvetra
