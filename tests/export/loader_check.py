#!/usr/bin/env python3
"""Reads an export file with Python's csv module as its codebook describes it, and checks every
value of every column against the codebook's type and allowed values.

    loader_check.py CODEBOOK EXPORT

Prints one line per column, "NAME<TAB>SUMMARY" (the sum of a number or code column, the
number of filled values of a text or date column), then "rows<TAB>N". Exits 1 with the first
value that breaks the codebook.
"""
import csv
import datetime
import io
import re
import sys


def fail(text):
    print(text, file=sys.stderr)
    sys.exit(1)


def read_codebook(path):
    with open(path, newline="", encoding="utf-8") as f:
        lines = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    header, rows = lines[0], lines[1:]
    if len(header) != 10 or header[0] != "KOLONNE":
        fail("codebook header: %r" % header)
    for row in rows:
        if len(row) != len(header):
            fail("codebook row with %d fields: %r" % (len(row), row))
    return [dict(zip(header, row)) for row in rows]


def allowed(entry):
    """The codes of a code column, the (low, high) range of a number column, or None."""
    values = entry["VÆRDIER"]
    if entry["TYPE"] == "kode":
        codes = {}
        for part in values.split("; "):
            code, meaning = part.split(" = ", 1)
            codes[code] = meaning
        return codes
    match = re.fullmatch(r"(-?\d+) til (-?\d+)", values)
    if match:
        return (int(match.group(1)), int(match.group(2)))
    if values and entry["TYPE"] == "heltal":
        fail("%s: unreadable values %r" % (entry["KOLONNE"], values))
    return None


def check(entry, value):
    kind, name = entry["TYPE"], entry["KOLONNE"]
    limits = allowed(entry)
    if kind == "heltal":
        if not re.fullmatch(r"-?\d+", value):
            fail("%s: %r is not a whole number" % (name, value))
        if limits and not limits[0] <= int(value) <= limits[1]:
            fail("%s: %s is outside %d..%d" % (name, value, limits[0], limits[1]))
        return int(value)
    if kind == "kode":
        if value not in limits:
            fail("%s: %r is not one of %s" % (name, value, sorted(limits)))
        return int(value)
    if kind == "dato":
        if value == "":
            if not entry["VÆRDIER"].startswith("tom = "):
                fail("%s: empty date" % name)
            return 0
        if entry["ENHED"] != "DD-MM-ÅÅÅÅ" or not re.fullmatch(r"\d\d-\d\d-\d{4}", value):
            fail("%s: %r is not a date DD-MM-ÅÅÅÅ" % (name, value))
        day, month, year = (int(p) for p in value.split("-"))
        try:
            datetime.date(year, month, day)
        except ValueError:
            fail("%s: %r is no day of the calendar" % (name, value))
        return 1
    if kind == "tekst":
        return 1 if value else 0
    fail("%s: unknown type %r" % (name, kind))


def main():
    codebook = read_codebook(sys.argv[1])
    first = codebook[0]
    for entry in codebook:
        for key in ("FORMAT", "TEGNSÆT", "LINJESKIFT", "NORMSÆT"):
            if entry[key] != first[key]:
                fail("%s: %s differs between rows" % (entry["KOLONNE"], key))
    if first["LINJESKIFT"] != "CR LF":
        fail("line ends %r" % first["LINJESKIFT"])
    encoding = "utf-8" if first["TEGNSÆT"].startswith("UTF-8") else "cp1252"
    csv_format = first["FORMAT"].startswith("CSV")
    with open(sys.argv[2], "rb") as f:
        raw = f.read()
    if raw.count(b"\r\n") != raw.count(b"\n") and not csv_format:
        fail("a line does not end with CR LF")
    text = raw.decode(encoding)
    if csv_format:
        lines = list(csv.reader(io.StringIO(text, newline="")))
    else:
        lines = list(csv.reader(io.StringIO(text, newline=""), delimiter="\t",
                                quoting=csv.QUOTE_NONE))
        # Every field is followed by a tab: the last field of a line is empty.
        for line in lines:
            if line[-1] != "":
                fail("a line does not end with a tab: %r" % line[-3:])
            del line[-1]
    header, rows = lines[0], lines[1:]
    names = [entry["KOLONNE"] for entry in codebook]
    if header != names:
        fail("header %r differs from the codebook's columns %r" % (header[:12], names[:12]))
    sums = [0] * len(codebook)
    for number, row in enumerate(rows, 2):
        if len(row) != len(codebook):
            fail("line %d has %d fields, the codebook %d" % (number, len(row), len(codebook)))
        for i, entry in enumerate(codebook):
            sums[i] += check(entry, row[i])
    for entry, total in zip(codebook, sums):
        print("%s\t%d" % (entry["KOLONNE"], total))
    print("rows\t%d" % len(rows))


main()
