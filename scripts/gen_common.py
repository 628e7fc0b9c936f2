"""The command line that the generators of checked-in files share (scripts/gen-*.py).

A generator makes text from data files kept in the repository; the generated text is checked in too, so that the
build needs no generator and a review sees what changed. Each generator runs in three ways:

    gen-X.py            prints the generated text
    gen-X.py --check    exits 1, with a diff, when a checked-in file differs from what the data files give
    gen-X.py --update   rewrites the files that differ (and removes those the data no longer asks for)
"""

import difflib
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


class GenError(Exception):
    """A data file or a checked-in file that the generator cannot use."""


def relative(path):
    return os.path.relpath(path, ROOT)


def _read(path):
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read()


def main(argv, tool, doc, generate):
    """Runs a generator. generate() returns the text to print and the files it makes, a list of (path, wanted):
    wanted(current) gives the whole text the file must hold, from its current text (None when the file is
    missing), or None when the file must not exist. Either may raise GenError."""
    if len(argv) > 2 or (len(argv) == 2 and argv[1] not in ("--check", "--update")):
        print(doc, file=sys.stderr)
        return 2
    try:
        text, files = generate()
    except GenError as e:
        print("%s: %s" % (tool, e), file=sys.stderr)
        return 2
    if len(argv) == 1:
        sys.stdout.write(text)
        return 0

    differing = []
    for path, wanted in files:
        current = _read(path)
        try:
            generated = wanted(current)
        except GenError as e:
            print("%s: %s" % (tool, e), file=sys.stderr)
            return 1
        if generated != current:
            differing.append((path, current, generated))

    if argv[1] == "--update":
        for path, _, generated in differing:
            if generated is None:
                os.remove(path)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(generated)
        return 0

    for path, current, generated in differing:
        sys.stdout.writelines(difflib.unified_diff((current or "").splitlines(True),
                                                   (generated or "").splitlines(True), relative(path), "generated"))
        print("%s: %s is not what the data files give; run scripts/%s.py --update" % (tool, relative(path), tool),
              file=sys.stderr)
    return 1 if differing else 0
