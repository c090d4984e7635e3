#pragma once

#include <QString>

#include <stdexcept>

namespace calvetra {

// Why a database file could not be opened, in the terms the user is told.
enum class OpenProblem {
    NotADatabase, // not an SQLite file at all
    Foreign,      // an SQLite file of another program
    Damaged,      // SQLite found damaged pages
    DiskFull,
    Locked,   // another program holds the file
    ReadOnly, // the file or its folder cannot be written
    Newer,    // written by a newer version of this program
    NotAFile,      // a folder (or another kind of entry) stands where the file should be
    OpenElsewhere, // another copy of this program has the file open
    Other,
};

// A file that the program refuses to open although SQLite could read it.
class DatabaseRefused : public std::runtime_error
{
public:
    DatabaseRefused(OpenProblem problem, const QString &what)
        : std::runtime_error(what.toStdString())
        , m_problem(problem)
    {
    }

    OpenProblem problem() const { return m_problem; }

private:
    OpenProblem m_problem;
};

// The problem behind an exception thrown while opening (SQLite's error codes, DatabaseRefused).
OpenProblem openProblemOf(const std::exception &error);

// What happened, in Arabic, for the start-up error box (the technical reason follows it there).
QString openProblemText(OpenProblem problem);

} // namespace calvetra
