#!/usr/bin/env python3
"""Measures the indexes the program keeps: each one's size on the decade institute and the statement it
serves (whether SQLite's plan uses it), and the size of the "large" institute against the same data
under primary keys only. Writes JSON for scripts/bench-report.py."""
import argparse
import json
import os
import shutil
import sqlite3
import tempfile

# Each index with the statement of the program it is kept for (as the program runs it, ? unbound) and
# what waits on that statement.
SERVED = {
    "idx_attendance_course_date_user": (
        "card read: is the student recorded for this lecture today; the present list",
        "SELECT a_id FROM attendance WHERE user = ? AND date = ? AND course = ? AND year = ?"),
    "idx_attendance_user": (
        "one student's attendance; the check before a student is deleted",
        "SELECT attendance.a_id, student.stud_id, student.fullname, student.gender, attendance.date, "
        "attendance.time FROM attendance INNER JOIN student ON student.stud_id = attendance.user "
        "WHERE student.stud_id = ? ORDER BY attendance.a_id DESC"),
    "idx_pay_student_cycles": (
        "one student's payments and report, the cashier's card",
        "SELECT cycles, student, SUM(money) AS money FROM pay WHERE student = ? GROUP BY cycles, student"),
    "idx_pay_cycles_student_currency_date_money": (
        "the ledger's walk of every payment, and the sum again of one cycle",
        "SELECT cycles, student, currency, date, money FROM pay WHERE cycles = ? ORDER BY cycles, student"),
    "idx_pay_day": (
        "the payments list, newest first, a page at a time; the day's till",
        "SELECT pay_id FROM pay ORDER BY pay.date DESC, pay.pay_id DESC LIMIT ? OFFSET ?"),
    "idx_subscribe_cycles_student": (
        "the ledger's walk of every subscriber; a cycle's payment states",
        "SELECT cycles, student FROM subscribe WHERE cycles = ? ORDER BY cycles, student"),
    "idx_subscribe_student": (
        "one student's subscriptions; the cycles a change of exemption touches",
        "SELECT cycles FROM subscribe WHERE student = ?"),
    "idx_subscribe_date": (
        "the subscriptions list, newest first, a page at a time",
        "SELECT subscribe_id FROM subscribe sub ORDER BY sub.date DESC, sub.subscribe_id DESC LIMIT ? OFFSET ?"),
    "idx_student_code": (
        "card read: the student of a card",
        "SELECT stud_id FROM student WHERE code = ?"),
    "idx_student_class_study_type": (
        "the students of a level, shift and section (present and absent lists, statistics)",
        "SELECT stud_id FROM student WHERE class = ? AND study = ? AND classType IN (?, ?)"),
    "idx_student_fullname": (
        "the student list by name, a page at a time",
        "SELECT stud_id FROM student ORDER BY student.fullname ASC, student.stud_id ASC LIMIT ? OFFSET ?"),
    "idx_degree_send_degree_number": (
        "the sendings of a degree list to each phone",
        "SELECT ds_id FROM degree_send WHERE degree = ? AND toNumber = ?"),
    "idx_degree_send_degree_student": (
        "the home screen's degree pies: who was sent each list",
        "SELECT degree, student FROM degree_send ORDER BY degree, student"),
    "idx_degree_send_student": (
        "the check before a student is deleted",
        "SELECT 1 FROM degree_send WHERE student = ?"),
    "idx_degree_course": (
        "the degree lists of a lecture; the check before a lecture is deleted",
        "SELECT degree_id FROM degree WHERE course = ?"),
    "idx_courses_class_type_section": (
        "the lectures of a level, shift and section",
        "SELECT cour_id FROM courses WHERE class = ? AND date_type = ? AND classT IN (?, ?)"),
}


def sizes(path):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    found = dict(db.execute("SELECT name, SUM(pgsize) FROM dbstat GROUP BY name"))
    db.close()
    return found


def indexes(path):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    rows = db.execute("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' "
                      "ORDER BY tbl_name, name").fetchall()
    found = []
    for name, table, sql in rows:
        what, statement = SERVED.get(name, ("", ""))
        plan = ""
        if statement:
            plan = "; ".join(row[3] for row in db.execute("EXPLAIN QUERY PLAN " + statement,
                                                          [None] * statement.count("?")))
        found.append({"name": name, "table": table, "columns": sql[sql.index("(") + 1:sql.rindex(")")],
                      "serves": what, "statement": statement, "plan": plan, "used": name in plan})
    db.close()
    return found


def keys_only(path, out):
    """A copy of the file under the specification's schema: no index, no log of ours, compacted."""
    shutil.copyfile(path, out)
    db = sqlite3.connect(out)
    for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'").fetchall():
        db.execute(f'DROP INDEX "{name}"')
    db.execute("DROP TABLE IF EXISTS audit_log")
    for (name,) in db.execute("SELECT name FROM sqlite_master WHERE name LIKE 'sqlite_stat%'").fetchall():
        db.execute(f'DROP TABLE "{name}"')
    db.commit()
    db.execute("VACUUM")
    db.close()
    return os.path.getsize(out)


def compacted(path, out):
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    db.execute("VACUUM INTO ?", (out,))
    db.close()
    return os.path.getsize(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--decade", required=True, help="the decade institute, opened once by the program")
    parser.add_argument("--large", required=True, help="a \"large\" institute made by calvetra-admin")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    found = indexes(args.decade)
    measured = sizes(args.decade)
    for index in found:
        index["decade_bytes"] = measured.get(index["name"], 0)
        index["table_bytes"] = measured.get(index["table"], 0)
    with tempfile.TemporaryDirectory() as scratch:
        ours = compacted(args.large, os.path.join(scratch, "ours.db"))
        bare = keys_only(args.large, os.path.join(scratch, "keys.db"))
    with open(args.out, "w", encoding="utf-8") as file:
        json.dump({"indexes": found, "large": {"ours": ours, "keys_only": bare}}, file, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
