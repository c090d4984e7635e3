#pragma once

#include "db/FileLayout.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>

namespace calvetra {

// The one way to read the institute's file off the window's thread: `work` runs on the database
// manager's threads (which it joins before it lets the file go) on connections of its own, and its
// answer is handed to `done` on `receiver`'s thread. Once `receiver` is gone, nothing is handed back.
template <typename Work, typename Done>
void runOffThread(QObject *receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done] {
        watcher->deleteLater();
        done(watcher->result());
    });
    auto promise = std::make_shared<QPromise<Result>>();
    watcher->setFuture(promise->future());
    promise->start();
    offThreadPool().start([promise, work] {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace calvetra
