# SPDX-License-Identifier: GPL-3.0-or-later
# Every text of the program is in its catalogue: no Russian string literal in
# its sources outside tr() and its kin, and the Russian catalogue holds every
# plural form lupdate finds, each filled in, none left over.
#   usage: python3 test_texts.py <lupdate> <source root>
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

FOLDERS = ("app", "bench", "check", "screens", "platform", "fonts", "ahead", "display", "process")
CATALOGUE = os.path.join("translations", "voltlab_ru.ts")
# As platform/CMakeLists.txt has lupdate write it, but keeping what is gone
# from the sources, so that an entry left over shows.
LUPDATE_OPTIONS = ["-pluralonly", "-locations", "none"]

CYRILLIC = re.compile("[\u0400-\u04ff]")
LITERAL = re.compile(r'(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"')
RAW = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\(')
# What may stand right before a text: the opening of tr(), or of translate()
# after its context.
BEFORE_TEXT = re.compile(
    r'(?:\btr|\bQT_TR_NOOP|\bQT_TR_N_NOOP)\s*\(\s*$'
    r'|(?:\btranslate|\bQT_TRANSLATE_NOOP|\bQT_TRANSLATE_N_NOOP)\s*\(\s*'
    r'"(?:[^"\\]|\\.)*"\s*,\s*$')


def tokens(source):
    """('code', text) and ('text', text, line) pieces, comments left out."""
    out, i, n = [], 0, len(source)
    code_start = 0

    def flush(end):
        if end > code_start:
            out.append(("code", source[code_start:end]))

    while i < n:
        c = source[i]
        if source.startswith("//", i):
            flush(i)
            i = source.find("\n", i)
            i = n if i < 0 else i
            code_start = i
        elif source.startswith("/*", i):
            flush(i)
            end = source.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(("code", " "))
            code_start = i
        elif c == "'":
            m = re.compile(r"'(?:[^'\\\n]|\\.)*'").match(source, i)
            i = m.end() if m else i + 1
        elif c in 'uUL"R':
            raw = RAW.match(source, i)
            lit = None if raw else LITERAL.match(source, i)
            starts_word = i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_")
            if raw and starts_word:
                flush(i)
                close = source.find(")" + raw.group(1) + '"', raw.end())
                end = n if close < 0 else close + len(raw.group(1)) + 2
                out.append(("text", source[i:end], source.count("\n", 0, i) + 1))
                i = code_start = end
            elif lit and starts_word:
                flush(i)
                out.append(("text", lit.group(0), source.count("\n", 0, i) + 1))
                i = code_start = lit.end()
            else:
                i += 1
        else:
            i += 1
    flush(n)
    return out


def stray_texts(source):
    """(line, text) of each Russian text that is not handed to tr() and its kin."""
    found, before, pieces = [], "", tokens(source)
    k = 0
    while k < len(pieces):
        if pieces[k][0] == "code":
            before += pieces[k][1]
            k += 1
            continue
        # Adjacent literals are one text.
        group, line = [pieces[k][1]], pieces[k][2]
        k += 1
        while k < len(pieces):
            if pieces[k][0] == "text":
                group.append(pieces[k][1])
            elif pieces[k][1].strip():
                break
            k += 1
        text = " ".join(group)
        if CYRILLIC.search(text) and not BEFORE_TEXT.search(before[-300:]):
            found.append((line, text))
        before += text
    return found


class Scanner(unittest.TestCase):
    CASES = [
        ("a literal made into a string", 'auto s = QStringLiteral("Ом");', 1),
        ("a plain char pointer", 'const char *s = "ключ";', 1),
        ("a text split over lines", 'QString("Лампа "\n        "горит")', 1),
        ("a raw literal", 'auto s = R"(Ом)";', 1),
        ("through tr", 'tr("Лампа горит")', 0),
        ("through a class's tr", 'BenchControls::tr("задание %1").arg(n)', 0),
        ("through tr with a count", 'tr("%n делений", nullptr, n)', 0),
        ("split inside tr", 'tr("Лампа "\n   "горит")', 0),
        ("through translate", 'QCoreApplication::translate("Screens", "Вольтметр")', 0),
        ("marked for later", 'const char *s = QT_TRANSLATE_NOOP("Screens", "Ход работы:");', 0),
        ("in a line comment", '// «R1 = 10 Ом»\nint x;', 0),
        ("in a block comment", '/* "ключ" */ int x;', 0),
        ("a quote in a char literal", "char q = '\"'; auto s = \"Ом\";", 1),
        ("English", 'QStringLiteral("Button6")', 0),
        ("a word ending in tr", 'setStr("Ом")', 1),
        ("the second argument of translate", 'translate("Ом", "x")', 1),
    ]

    def test_cases(self):
        for name, source, strays in self.CASES:
            with self.subTest(name):
                self.assertEqual(len(stray_texts(source)), strays, stray_texts(source))


class Sources(unittest.TestCase):
    def test_no_text_outside_the_catalogue(self):
        strays = []
        for folder in FOLDERS:
            for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
                for name in sorted(files):
                    if not name.endswith((".cpp", ".h")):
                        continue
                    path = os.path.join(dirpath, name)
                    with open(path, encoding="utf-8") as f:
                        for line, text in stray_texts(f.read()):
                            strays.append(f"{os.path.relpath(path, ROOT)}:{line}: {text}")
        self.assertEqual(strays, [], "texts outside tr():\n" + "\n".join(strays))

    def test_catalogue_is_complete(self):
        with tempfile.TemporaryDirectory() as tmp:
            ts = os.path.join(tmp, "voltlab_ru.ts")
            shutil.copyfile(os.path.join(ROOT, CATALOGUE), ts)
            run = subprocess.run(
                [LUPDATE, *LUPDATE_OPTIONS, "-I", ROOT,
                 *[os.path.join(ROOT, f) for f in FOLDERS], "-ts", ts],
                capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            with open(ts, encoding="utf-8") as f:
                updated = f.read()
            with open(os.path.join(ROOT, CATALOGUE), encoding="utf-8") as f:
                committed = f.read()
        for mark in ('type="unfinished"', 'type="vanished"', 'type="obsolete"'):
            self.assertNotIn(mark, updated, "lupdate: " + run.stdout)
        self.assertIn("numerus", updated)
        self.assertEqual(updated, committed,
                         "the catalogue is not as lupdate writes it: "
                         "cmake --build build -t update_translations")


if __name__ == "__main__":
    LUPDATE, ROOT = sys.argv[1], sys.argv[2]
    sys.dont_write_bytecode = True
    unittest.main(argv=sys.argv[:1], verbosity=2)
