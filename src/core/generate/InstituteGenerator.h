#pragma once

#include <QDate>
#include <QString>

namespace calvetra {

// How much a generated institute holds.
struct InstituteSize
{
    int students = 0;
    int teachers = 0;
    int subjects = 0;
    int courses = 0;
    int cycles = 0;
    int subscriptions = 0;
    int payments = 0;
    int attendance = 0;
    int degrees = 0;
    int sendings = 0;
    int expenses = 0;
    int years = 5; // how far back the history reaches
};

// Fills a new database file with a realistic institute (Arabic names, phones, card codes, levels,
// sections and shifts, a week of courses, cycles with subscriptions and payments in two currencies,
// degree lists with sendings, expenses, and attendance spread over the size's years up to `lastDay`).
// The same seed gives the same file. Used by the benchmarks and the command-line tool.
class InstituteGenerator
{
public:
    // "tiny" (for tests), "small", "large", "stress", "crowd" (100,000 students, a small history) or
    // "decade" (ten years of a large institute); false for an unknown name.
    static bool sizeNamed(const QString &name, InstituteSize *size);

    InstituteGenerator(InstituteSize size, quint64 seed, QDate lastDay = QDate(2026, 6, 30));

    // Writes the institute into `file`, which must not exist yet. Throws on a database error.
    void generate(const QString &file) const;

private:
    InstituteSize m_size;
    quint64 m_seed;
    QDate m_lastDay;
};

} // namespace calvetra
