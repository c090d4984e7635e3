#!/usr/bin/env python3
"""Turns the JSON of the store and screen benchmarks into docs/PERFORMANCE.md."""
import argparse
import datetime
import json
import os
import platform
import sys


def load(path):
    """Median (or single-run) figures by benchmark name, in milliseconds, with their counters."""
    with open(path, encoding="utf-8") as file:
        data = json.load(file)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    figures = {}
    for entry in data.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"]).split("/")[0]
        figure = dict(entry)
        figure["ms"] = entry["real_time"] * scale[entry.get("time_unit", "ns")]
        figures[name] = figure
    return data.get("context", {}), figures


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as file:
            for line in file:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = ""
    try:
        with open("/proc/meminfo", encoding="utf-8") as file:
            kb = int(file.readline().split()[1])
            memory = f"{kb / 1024 / 1024:.0f} GB"
    except (OSError, ValueError, IndexError):
        pass
    return f"{model or platform.processor()}, {os.cpu_count()} cores, {memory} memory, {platform.system()} {platform.release()}"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stress", nargs=2, required=True, metavar=("STORE", "SCREEN"))
    parser.add_argument("--repetitions", default="several")
    parser.add_argument("--crowd", nargs=2, metavar=("STORE", "SCREEN"))
    parser.add_argument("--decade", nargs=2, metavar=("STORE", "SCREEN"))
    parser.add_argument("--decade-repetitions", default="several")
    parser.add_argument("--note", action="append", default=[], help="a line of notes (generation times)")
    parser.add_argument("--indexes", help="the JSON of scripts/bench-indexes.py")
    args = parser.parse_args()

    def figures_of(paths):
        figures = {}
        for path in paths or []:
            if os.path.exists(path):
                figures.update(load(path)[1])
        return figures

    stress = figures_of(args.stress)
    # The search benchmarks again on the "crowd" institute (100,000 students), when measured.
    crowd = figures_of(args.crowd)
    decade = figures_of(args.decade)

    def ms(source, name):
        figure = source.get(name)
        return None if figure is None else figure["ms"]

    def counter(source, name, key):
        figure = source.get(name)
        return None if figure is None or key not in figure else float(figure[key])

    def show(value, unit="ms"):
        if value is None:
            return "not measured"
        if unit == "×":
            return f"{value:.2f}×"
        if value < 10:
            return f"{value:,.2f} {unit}"
        return f"{value:,.1f} {unit}" if value < 100 else f"{value:,.0f} {unit}"

    rows = []

    def target(operation, measure, limit, unit="ms", note=None, sources=(stress, decade)):
        """One target measured on each institute; `measure` reads a figure from a source."""
        limit_text = f"≤ {limit:g}×" if unit == "×" else f"≤ {limit:,g} {unit}"
        cells = []
        verdicts = []
        for source in sources:
            if source is None:
                cells.append("—")
                continue
            value = measure(source)
            cells.append(show(value, unit))
            verdicts.append(value is not None and value <= limit)
        if len(cells) < 2:
            cells.append("—")
        verdict = "met" if verdicts and all(verdicts) else "**missed**"
        notes = note(stress) if note else ""
        if note and decade and sources[1] is not None and note(decade) != notes:
            notes += f"; decade: {note(decade)}"
        rows.append((operation, cells[0], cells[1], limit_text, verdict, notes))

    def plain(name):
        return lambda source: ms(source, name)

    def ratio(name):
        return lambda source: counter(source, name, "ratio")

    def bare(name):
        return lambda source: f"bare {show(counter(source, name, 'bare_ms'))}, the two interleaved"

    target("card read, whole path", plain("card_read"), 2)
    target("card read ÷ the bare SQLite statements", ratio("card_read"), 2, "×", bare("card_read"))
    target("search keystroke in the student list", plain("screen_students_search"), 50, "ms",
           lambda _: "slower of two letters")
    target("first and last name typed in the student list", plain("screen_students_search_name"), 50, "ms",
           lambda _: "slowest letter, no hamza typed")
    target("the same name typed in the payment form", plain("screen_pay_add_search"), 50, "ms",
           lambda _: "slowest letter")
    if crowd:
        target("search keystroke, \"crowd\" institute of 100,000 students", plain("screen_students_search"), 50,
               "ms", lambda _: "slower of two letters", sources=(crowd, None))
        target("name typed in the student list, \"crowd\"", plain("screen_students_search_name"), 50, "ms",
               lambda _: "slowest letter", sources=(crowd, None))
        target("name typed in the payment form, \"crowd\"", plain("screen_pay_add_search"), 50, "ms",
               lambda _: "slowest letter", sources=(crowd, None))
    target("student list to first cards", plain("screen_students_open"), 300)
    target("payments list to first cards", plain("screen_payments_open"), 300)
    target("every payment exported to Excel, click to saved", plain("screen_payments_excel"), 5000, "ms",
           lambda source: f"the window's longest wait meanwhile "
                          f"{show(counter(source, 'screen_payments_excel', 'longest_stall_ms'))}")
    target("card read to the cashier's cycle rows painted", plain("screen_cashier_card"), 20)
    # What the home screen waits for on opening: every figure, the money summed whole into the ledger.
    target("main dashboard on opening, off the window's thread (the money summed whole)", plain("dashboard_page"),
           300)
    target("main dashboard ÷ bare SQLite", ratio("dashboard_all"), 1.5, "×", bare("dashboard_all"))
    target("home screen shown again, nothing changed, to its figures", plain("screen_dashboard_return"), 5, "ms",
           lambda source: f"the page painted again in {show(ms(source, 'screen_dashboard_return_painted'))}")
    # Held on "stress"; the ten-year figure is measured and shown beside it.
    target("home screen shown again after a payment, to its figures", plain("screen_dashboard_after_change"), 100,
           "ms", lambda source: "set for \"stress\"" + (
               f"; decade measured {show(ms(decade, 'screen_dashboard_after_change'))}" if decade else ""),
           sources=(stress, None))
    target("financial report, all cycles (from the ledger)", plain("report_all_cycles"), 200,
           "ms", lambda source: f"after a payment {show(ms(source, 'report_after_payment'))}; the ledger summed whole, "
                                f"as on the first report of a run: {show(ms(source, 'report_all_cycles_whole'))}, "
                                f"{show(counter(source, 'report_all_cycles_whole', 'ratio'), '×')} of the oracle "
                                f"statement's {show(counter(source, 'report_all_cycles_whole', 'bare_ms'))}")
    target("financial report, one student", plain("report_one_student"), 20)
    target("one student's payments", plain("payments_one_student"), 20)
    target("attendance statistics of one lecture", plain("attendance_statistics"), 100)
    target("bulk import of 2,000 names", plain("import_2000_names"), 500)
    target("payment added, with its record in the log", plain("payment_recorded"), 2)
    target("expense added, with its record in the log", plain("expense_recorded"), 2)
    target("payment deleted, with its record in the log", plain("payment_deleted_recorded"), 2)
    target("class list PDF of 1,000 rows, built and written", plain("pdf_class_list_1000"), 1000)
    target("start-up to first frame", plain("startup_first_frame"), 1000)
    target("peak memory after the big lists", lambda source: counter(source, "peak_memory_mb", "peak_mb"), 300, "MB")

    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    lines = [
        "# Performance",
        "",
        "Written by `scripts/bench`; do not edit by hand. Release build, wall-clock medians, on two generated",
        "institutes:",
        "",
        "- \"stress\": 20,000 students, 200 teachers, 1,000 courses, 2,000 cycles, 60,000 subscriptions, 200,000",
        f"  payments, 3,000,000 attendance rows, 500 degree lists, 50,000 sendings over five years; {args.repetitions}"
        " runs each;",
        "- \"decade\": 100,000 students, 1,000 teachers, 5,000 courses, 10,000 cycles, 300,000 subscriptions,",
        "  1,000,000 payments, 15,000,000 attendance rows, 2,500 degree lists, 250,000 sendings over ten years;",
        f"  {args.decade_repetitions} runs each.",
        "",
        f"- Machine: {machine()}",
        f"- Date: {now}",
        "- Program: Release build; the database in write-ahead-log mode with synchronous = NORMAL, as the program runs it",
    ]
    lines += [f"- {note}" for note in args.note]
    lines += [
        "",
        "## Targets",
        "",
        "| operation | stress | decade | target | | notes |",
        "|---|---|---|---|---|---|",
    ]
    for operation, on_stress, on_decade, limit, verdict, note in rows:
        lines.append(f"| {operation} | {on_stress} | {on_decade} | {limit} | {verdict} | {note} |")

    def rows_text(figure):
        if figure is None:
            return ""
        rows_counter = figure.get("rows", figure.get("answer_rows", figure.get("present_rows", "")))
        return f"{float(rows_counter):,.0f}" if rows_counter != "" else ""

    def median(source, name):
        figure = source.get(name)
        if figure is None:
            return ""
        if name == "peak_memory_mb":
            return show(counter(source, name, "peak_mb"), "MB")
        return show(figure["ms"])

    def table(sources, titles):
        lines.append("| benchmark | " + " | ".join(f"{t} median | {t} rows" for t in titles) + " |")
        lines.append("|---|" + "---|---|" * len(titles))
        names = sorted(set().union(*[source.keys() for source in sources]))
        for name in names:
            cells = []
            for source in sources:
                cells += [median(source, name), rows_text(source.get(name))]
            lines.append(f"| {name} | " + " | ".join(cells) + " |")

    if args.indexes:
        with open(args.indexes, encoding="utf-8") as file:
            measured = json.load(file)
        large = measured["large"]
        mb = lambda size: f"{size / 1e6:.1f} MB"
        lines += ["", "## The file and its indexes", "",
                  f"The \"large\" institute (2,000 students, 30,000 payments, 300,000 attendance rows), compacted: "
                  f"{mb(large['ours'])} as the program keeps it, {mb(large['keys_only'])} with the same data under "
                  f"primary keys only (no index, no log of changes): {large['ours'] / large['keys_only']:.2f}×.", "",
                  "Every index the program keeps, its size on the decade institute beside its table's, and the "
                  "statement it is kept for (SQLite's plan of it on that file):", "",
                  "| index | columns | decade size | table size | kept for | plan |",
                  "|---|---|---|---|---|---|"]
        for index in measured["indexes"]:
            lines.append(f"| {index['name']} | {index['columns']} | {mb(index['decade_bytes'])} | "
                         f"{mb(index['table_bytes'])} | {index['serves']} | `{index['plan']}` |")
        total = sum(index["decade_bytes"] for index in measured["indexes"])
        lines += ["", f"All indexes together on the decade institute: {mb(total)}."]

    lines += ["", "## Every benchmark", ""]
    table([stress, decade] if decade else [stress], ["stress", "decade"] if decade else ["stress"])
    if crowd:
        lines += ["", "## The search on the \"crowd\" institute", "",
                  "100,000 students with a small history (60,000 payments, 300,000 attendance rows).", ""]
        table([crowd], ["crowd"])
    lines.append("")
    with open(args.out, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    main()
