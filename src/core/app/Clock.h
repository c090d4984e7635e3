#pragma once

#include <QDateTime>

namespace calvetra {

// Every "now" of the program comes from here so that tests can fix the time.
namespace Clock {

QDateTime now();
QDate today();

// Fixes now() at the given local time; an invalid QDateTime returns to the real clock.
void setFixed(const QDateTime &at);

} // namespace Clock

} // namespace calvetra
