#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace calvetra::bench {

// The institute size the benchmarks run on: CALVETRA_BENCH_SIZE (a size the generator knows: "tiny",
// "small", "large", "stress", "crowd" or "decade"), "stress" when unset.
QString sizeName();

// The day the generated history ends and the moment the measured actions happen (the next morning).
QDate lastDay();
QDateTime now();

// Points the program at the benchmark's institute and fixes the clock at now(). The file lives in
// CALVETRA_BENCH_DIR (or <temp>/calvetra_bench/<size>) and is generated there once, seed 1; a file
// that does not hold the expected number of students is made again. Opens the shared connection
// and returns the database file.
QString openInstitute();

// Peak resident memory of this process, in megabytes.
double peakMemoryMb();

// Prints one line "# key: value" that scripts/bench copies into the report.
void note(const QString &key, const QString &value);

} // namespace calvetra::bench
