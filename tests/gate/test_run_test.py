#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""run-test.py on the probe program and on scripts: what each run must say.

  test_run_test.py RUN_TEST PROBE…   (PROBE: the probe, after an emulator if any)
"""

import os
import subprocess
import sys
import tempfile
import unittest

RUN_TEST = sys.argv[1]
PROBE = sys.argv[2:]
USUAL = "probe::skipsARow(odd (row): name)"
LISTED = f"* | {USUAL} | the probe's usual skip\n"


def run(listed, *, probe="", tags="", plain=None, args=()):
    """(exit status, output) of run-test.py with `listed` as the expected skips."""
    with tempfile.TemporaryDirectory() as scratch:
        expected = os.path.join(scratch, "expected-skips")
        with open(expected, "w", encoding="utf-8") as f:
            f.write(listed)
        command = [sys.executable, RUN_TEST, "--name", "probe", "--expected", expected,
                   "--tags", tags]
        if plain is not None:
            script = os.path.join(scratch, "script.sh")
            with open(script, "w", encoding="utf-8") as f:
                f.write(plain)
            command += ["--plain", "--", "sh", script]
        else:
            command += ["--", *PROBE, *args]
        # The crash case needs no stack trace.
        env = dict(os.environ, VOLTLAB_PROBE=probe, QTEST_DISABLE_STACK_DUMP="1")
        out = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=60)
        return out.returncode, out.stdout.decode("utf-8", "replace")


class RunTest(unittest.TestCase):
    def check(self, cases):
        for name, (kwargs, status, said) in cases.items():
            with self.subTest(name):
                got, output = run(**kwargs)
                self.assertEqual(got, status, output)
                for text in (said,) if isinstance(said, str) else said:
                    self.assertIn(text, output)

    def test_qtest_program(self):
        self.check({
            "all well": (dict(listed=LISTED), 0,
                         f"expected skip: {USUAL}: the probe's usual skip"),
            "a failure among skips": (dict(listed=LISTED, probe="fail"), 1,
                                      "FAIL: asked: asked to fail"),
            "a skip not listed": (dict(listed=LISTED, probe="skip"), 1,
                                  ("unexpected skip (", "): probe::asked: asked to skip")),
            "the usual skip not listed": (dict(listed=""), 1,
                                          f"{USUAL}: the probe's usual skip"),
            "listed for another environment": (dict(listed="elsewhere" + LISTED[1:]), 1,
                                               "unexpected skip"),
            "listed for this one": (dict(listed="sanitize" + LISTED[1:], tags="sanitize cross"),
                                    0, "expected skip"),
            "listed for this one and another": (dict(listed="sanitize cross" + LISTED[1:],
                                                     tags="sanitize"), 1, "unexpected skip"),
            "another reason": (dict(listed=f"* | {USUAL} | another reason\n"), 1,
                               "unexpected skip"),
            "the reason's start": (dict(listed=f"* | {USUAL} | the probe's…\n"), 0,
                                   "expected skip"),
            "no reason": (dict(listed=LISTED, probe="skip-silently"), 1,
                          "probe::asked skipped without saying why"),
            "a crash": (dict(listed=LISTED, probe="crash"), 1,
                        "stopped before it finished its tests (ended by signal SIGABRT)"),
            "quits part way with status 0": (dict(listed=LISTED, probe="quit"), 1,
                                             "stopped before it finished its tests (exit status 0)"),
            "only skips": (dict(listed=LISTED, args=["skipsARow:odd (row): name"]), 77,
                           "expected skip"),
            "a list it cannot read": (dict(listed="* | probe\n"), 1,
                                      "cannot read the expected skips"),
        })

    def test_plain_script(self):
        skips = "echo 'SKIP: no such tool'; exit 77\n"
        self.check({
            "passes": (dict(listed="", plain="echo fine\n"), 0, "fine"),
            "fails": (dict(listed="", plain="echo broken; exit 3\n"), 1, "broken"),
            "a skip listed": (dict(listed="* | probe | no such tool\n", plain=skips), 77,
                              "expected skip: probe: no such tool"),
            "a skip not listed": (dict(listed="", plain=skips), 1,
                                  ("unexpected skip (", "): probe: no such tool")),
        })


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
