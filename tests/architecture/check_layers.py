#!/usr/bin/env python3
"""Checks that the program's includes run one way: app -> unit1 -> toolkit -> Qt.

- nothing in toolkit/ includes a header of unit1/ or app/;
- toolkit/core/ and unit1's pure rules include no Qt header;
- nothing in unit1/ includes a header of app/;
- in app/ only the entry (main.cpp) and the start-up (startup.*) include headers of unit1/.

Usage: check_layers.py [--self-test] SOURCE_ROOT
Exit 0 when the tree keeps the rules; otherwise each offending include is printed and the exit code is 1.
"""

import pathlib
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".cpp"}
# Layers from the bottom up; a file may include headers of its own layer and of those below it.
LAYERS = ["toolkit/core", "toolkit/widgets", "unit1", "app"]
# Files of unit1 that hold pure rules, free of Qt like the toolkit's core.
PURE_UNIT1 = {"commitrule.h", "commitrule.cpp", "teachingtext.h", "teachingtext.cpp"}
# The only files of app/ that may include unit1's headers.
APP_ENTRY = {"main.cpp", "startup.h", "startup.cpp"}


def sources(root, layer):
    folder = root / layer
    return sorted(p for p in folder.iterdir() if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def violations(root):
    owner = {}  # header name -> layer
    for layer in LAYERS:
        for path in sources(root, layer):
            if path.suffix == ".h":
                owner.setdefault(path.name, layer)
    found = []
    for rank, layer in enumerate(LAYERS):
        for path in sources(root, layer):
            text = path.read_text(encoding="utf-8")
            for bracket, name in INCLUDE.findall(text):
                where = f"{path.relative_to(root)}: #include {bracket}{name}"
                is_qt = bracket == "<" and re.match(r"Q[A-Za-z]|qt", name) is not None
                pure = layer == "toolkit/core" or (layer == "unit1" and path.name in PURE_UNIT1)
                if is_qt and pure:
                    found.append(f"{where} (Qt in a layer that must stay free of it)")
                if bracket != '"':
                    continue
                target = owner.get(pathlib.PurePath(name).name)
                if target is None:
                    continue
                if LAYERS.index(target) > rank:
                    found.append(f"{where} (includes {target}/ from below)")
                elif layer == "app" and target == "unit1" and path.name not in APP_ENTRY:
                    found.append(f"{where} (only the entry and the start-up include unit1/)")
    return found


def self_test():
    """The check must catch an upward include, a stray Qt include and an app file reaching unit1."""
    cases = {
        "toolkit/widgets/form.h": '#include "tvedurazaravaza.h"\n',
        "toolkit/core/intparse.cpp": "#include <QString>\n",
        "unit1/commitrule.cpp": "#include <QtCore/QString>\n",
        "unit1/tvedurazaravaza.cpp": '#include "startup.h"\n',
        "app/other.cpp": '#include "tvedurazaravaza.h"\n',
    }
    base = {layer: [] for layer in LAYERS}
    base["toolkit/core"] = ["intparse.h", "intparse.cpp"]
    base["toolkit/widgets"] = ["form.h"]
    base["unit1"] = ["tvedurazaravaza.h", "tvedurazaravaza.cpp", "commitrule.cpp"]
    base["app"] = ["startup.h", "main.cpp", "other.cpp"]
    for bad_file, bad_line in cases.items():
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for layer, names in base.items():
                (root / layer).mkdir(parents=True, exist_ok=True)
                for name in names:
                    (root / layer / name).write_text('#include "intparse.h"\n', encoding="utf-8")
            (root / bad_file).write_text(bad_line, encoding="utf-8")
            if not violations(root):
                print(f"self-test: the check missed {bad_line.strip()} in {bad_file}")
                return False
            (root / bad_file).write_text("", encoding="utf-8")
            if violations(root):
                print(f"self-test: the check complains about a clean tree: {violations(root)}")
                return False
    return True


def main(argv):
    args = argv[1:]
    if args and args[0] == "--self-test":
        if not self_test():
            return 1
        args = args[1:]
    if len(args) != 1:
        print(__doc__)
        return 2
    found = violations(pathlib.Path(args[0]))
    for line in found:
        print(line)
    if found:
        return 1
    print("includes run one way: app -> unit1 -> toolkit -> Qt")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
