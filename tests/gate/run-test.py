#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs one test program for CTest and decides what its run says.

CTest alone reads an exit status, and a skip pattern that turns a whole program
into "skipped" when one row skips, whatever else failed. Here a Qt Test program
fails on any failing function, whatever it skipped; each skip must name its
reason and be one that tests/expected-skips lists for this environment, else
the run fails with the skip's text. A program none of whose functions ran (all
skipped, as expected) exits 77, which CTest reports as skipped.

  run-test.py --name NAME --expected FILE [--tags "TAG…"] [--plain] -- PROGRAM [ARG…]

--plain: PROGRAM is no Qt Test program but a script that exits 77 when it
skips, having printed "SKIP: reason"; the same list decides.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIPPED = 77  # the tests' SKIP_RETURN_CODE
FAILURES = {"fail", "xpass", "bfail"}
FRAME = {"initTestCase", "cleanupTestCase"}


def say(text):
    print(f"run-test: {text}", flush=True)


def os_tag():
    """debian12, debian13, … from os-release; debian-testing where it has no version."""
    fields = {}
    for path in ("/etc/os-release", "/usr/lib/os-release"):
        try:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    key, _, value = line.strip().partition("=")
                    fields[key] = value.strip("\"'")
            break
        except OSError:
            continue
    name = fields.get("ID", "unknown")
    version = fields.get("VERSION_ID", "")
    return name + version if version else name + "-testing"


def read_expected(path):
    """[(tags, test, reason, note)] from the list; a malformed line is an error."""
    entries = []
    # The comment just above a group of entries says why they skip.
    note, in_note = [], False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip():
                note, in_note = [], False
                continue
            if line.startswith("#"):
                note = note if in_note else []
                note.append(line.lstrip("# ").rstrip())
                in_note = True
                continue
            in_note = False
            fields = [part.strip() for part in line.split(" | ")]
            if len(fields) != 3 or not all(fields):
                raise ValueError(f"{path}:{number}: not 'tags | test | reason': {line}")
            entries.append((set(fields[0].split()), fields[1], fields[2], " ".join(note)))
    return entries


def matches(entry, tags, test, reason):
    want_tags, want_test, want_reason, _ = entry
    if want_tags != {"*"} and not want_tags <= tags:
        return False
    if want_test != test:
        return False
    # "…" at the end: the reason goes on with what the machine said.
    if want_reason.endswith("…"):
        return reason.startswith(want_reason[:-1])
    return reason == want_reason


def text(element, child):
    found = element.find(child)
    return (found.text or "") if found is not None else ""


def qtest_outcome(xml_path):
    """(failures, skips [(function(row), reason)], ran) from Qt Test's XML log,
    or None where the log is not complete."""
    try:
        root = ET.parse(xml_path).getroot()
    except (ET.ParseError, OSError):
        return None
    # The whole run's duration closes the log: without it the program stopped
    # part way.
    if root.tag != "TestCase" or root.find("Duration") is None:
        return None
    failures, skips, ran = [], [], 0
    for function in root.iter("TestFunction"):
        name = function.get("name", "?")
        for incident in function.iter("Incident"):
            tag = text(incident, "DataTag")
            where = f"{name}({tag})" if tag else name
            kind = incident.get("type", "")
            if kind in FAILURES:
                failures.append(f"{where}: {text(incident, 'Description')}")
            elif kind == "skip":
                skips.append((where, text(incident, "Description").strip()))
            elif name not in FRAME:
                ran += 1
    return failures, skips, ran


def describe(status):
    if status < 0:
        return f"ended by signal {signal.Signals(-status).name}"
    return f"exit status {status}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--tags", default="")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no program to run")

    tags = set(args.tags.split()) | {os_tag()}
    try:
        expected = read_expected(args.expected)
    except (OSError, ValueError) as e:
        say(f"FAIL: cannot read the expected skips: {e}")
        return 1

    with tempfile.TemporaryDirectory(prefix="voltlab-run-test.") as scratch:
        if args.plain:
            out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            log = out.stdout.decode("utf-8", "replace")
            sys.stdout.write(log)
            sys.stdout.flush()
            if out.returncode != SKIPPED:
                return 0 if out.returncode == 0 else 1
            lines = [l[len("SKIP:"):].strip() for l in log.splitlines() if l.startswith("SKIP:")]
            skips, failures, ran = [(None, lines[0] if lines else "")], [], 0
        else:
            xml_path = os.path.join(scratch, "log.xml")
            status = subprocess.run(command + ["-o", "-,txt", "-o", f"{xml_path},xml"]).returncode
            outcome = qtest_outcome(xml_path)
            if outcome is None:
                say(f"FAIL: the program stopped before it finished its tests ({describe(status)})")
                return 1
            failures, skips, ran = outcome
            if status != 0 and not failures:
                failures = [f"the program's {describe(status)} with no failing function"]

    bad = [f"FAIL: {f}" for f in failures]
    known = []
    for where, reason in skips:
        test = f"{args.name}::{where}" if where else args.name
        if not reason:
            bad.append(f"FAIL: {test} skipped without saying why")
            continue
        entry = next((e for e in expected if matches(e, tags, test, reason)), None)
        if entry is None:
            bad.append(f"FAIL: unexpected skip ({' '.join(sorted(tags))}): {test}: {reason}")
        else:
            known.append(f"expected skip: {test}: {reason}" + (f" ({entry[3]})" if entry[3] else ""))
    for line in known + bad:
        say(line)
    if bad:
        return 1
    return SKIPPED if skips and ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
