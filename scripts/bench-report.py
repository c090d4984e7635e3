#!/usr/bin/env python3
"""Turns the JSON of the store and screen benchmarks into docs/PERFORMANCE.md."""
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
    store_path, screen_path, out_path = sys.argv[1:4]
    repetitions = sys.argv[4] if len(sys.argv) > 4 else "several"
    _, store = load(store_path)
    _, screens = load(screen_path)
    figures = {**store, **screens}
    # The search benchmarks again on the "crowd" institute (100,000 students), when measured.
    crowd = {}
    for path in sys.argv[5:7]:
        if os.path.exists(path):
            crowd.update(load(path)[1])

    def ms(name, source=None):
        figure = (figures if source is None else source).get(name)
        return None if figure is None else figure["ms"]

    def counter(name, key):
        figure = figures.get(name)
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

    def target(operation, measured, limit, unit="ms", note=""):
        met = measured is not None and measured <= limit
        limit_text = f"≤ {limit:g}×" if unit == "×" else f"≤ {limit:,g} {unit}"
        rows.append((operation, show(measured, unit), limit_text, "met" if met else "**missed**", note))

    target("card read, whole path", ms("card_read"), 2)
    target("card read ÷ the bare SQLite statements", counter("card_read", "ratio"), 2, "×",
           f"bare {show(counter('card_read', 'bare_ms'))}, the two interleaved")
    target("search keystroke in the student list", ms("screen_students_search"), 50, "ms",
           "slower of two letters")
    target("first and last name typed in the student list", ms("screen_students_search_name"), 50, "ms",
           "slowest letter, no hamza typed")
    target("the same name typed in the payment form", ms("screen_pay_add_search"), 50, "ms", "slowest letter")
    target("search keystroke in the student list, 100,000 students", ms("screen_students_search", crowd), 50,
           "ms", "slower of two letters")
    target("first and last name typed in the student list, 100,000 students",
           ms("screen_students_search_name", crowd), 50, "ms", "slowest letter")
    target("the same name typed in the payment form, 100,000 students", ms("screen_pay_add_search", crowd), 50,
           "ms", "slowest letter")
    target("student list (20,000) to first cards", ms("screen_students_open"), 300)
    target("payments list (200,000) to first cards", ms("screen_payments_open"), 300)
    target("card read to the cashier's cycle rows painted", ms("screen_cashier_card"), 20)
    target("main dashboard, all figures", ms("dashboard_all"), 300)
    target("main dashboard ÷ bare SQLite", counter("dashboard_all", "ratio"), 1.5, "×",
           f"bare {show(counter('dashboard_all', 'bare_ms'))}, the two interleaved")
    target("financial report, all cycles", ms("report_all_cycles"), 200, "ms",
           f"bare {show(counter('report_all_cycles', 'bare_ms'))}, "
           f"{show(counter('report_all_cycles', 'ratio'), '×')} of it")
    target("financial report, one student", ms("report_one_student"), 20)
    target("one student's payments", ms("payments_one_student"), 20)
    target("attendance statistics of one lecture", ms("attendance_statistics"), 100)
    target("bulk import of 2,000 names", ms("import_2000_names"), 500)
    target("class list PDF of 1,000 rows, built and written", ms("pdf_class_list_1000"), 1000)
    target("start-up to first frame", ms("startup_first_frame"), 1000)
    target("peak memory after the big lists", counter("peak_memory_mb", "peak_mb"), 300, "MB")

    now = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    lines = [
        "# Performance",
        "",
        "Written by `scripts/bench`; do not edit by hand. Release build, the generated \"stress\" institute",
        "(20,000 students, 200 teachers, 1,000 courses, 2,000 cycles, 60,000 subscriptions, 200,000 payments,",
        f"3,000,000 attendance rows, 500 degree lists, 50,000 sendings), wall-clock medians of {repetitions} runs.",
        "",
        f"- Machine: {machine()}",
        f"- Date: {now}",
        f"- Program: Release build; the database in write-ahead-log mode with synchronous = NORMAL, as the program runs it",
        "",
        "## Targets",
        "",
        "| operation | measured | target | | notes |",
        "|---|---|---|---|---|",
    ]
    for operation, measured, limit, verdict, note in rows:
        lines.append(f"| {operation} | {measured} | {limit} | {verdict} | {note} |")
    def table(source):
        lines.extend(["| benchmark | median | rows |", "|---|---|---|"])
        for name in sorted(source):
            figure = source[name]
            rows_counter = figure.get("rows", figure.get("answer_rows", figure.get("present_rows", "")))
            rows_text = f"{float(rows_counter):,.0f}" if rows_counter != "" else ""
            if name == "peak_memory_mb":
                lines.append(f"| {name} | {show(counter(name, 'peak_mb'), 'MB')} | |")
            else:
                lines.append(f"| {name} | {show(figure['ms'])} | {rows_text} |")

    lines += ["", "## Every benchmark", ""]
    table(figures)
    if crowd:
        lines += ["", "## The search on 100,000 students", "",
                  "The \"crowd\" institute: 100,000 students with a small history (60,000 payments, 300,000",
                  "attendance rows).", ""]
        table(crowd)
    lines.append("")
    with open(out_path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    main()
