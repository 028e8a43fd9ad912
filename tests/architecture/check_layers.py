#!/usr/bin/env python3
"""Checks that the program's includes run one way, as its folders are layered.

Each folder of the program's code is one CMake target and one layer. FOLDERS lists them from the bottom up,
with the folders each one uses; the files of a layer are whatever its folder holds (not its sub-folders,
which are layers of their own). The check fails on:

- an include of a folder that the including folder does not use, directly or through the folders it uses:
  an include against the direction, or of a folder beside it;
- an include of a program header that does not name it from the top of the tree ("lab/rules/hiding.h"),
  such as a path from the including file's own place;
- a Qt header in a folder that stays free of Qt, and a widget header in one that uses Qt's pictures only;
- an include circle among the files of one folder (a header and its source count as one);
- a control (toolkit/widgets/*control.h and .cpp) that includes the application or a form, directly or
  through other headers of its folder: a control emits signals, its owner connects them;
- a test of which platform the program is built for outside the platform seam (toolkit/widgets/platform*),
  and Platform::current() asked anywhere but where the program starts (toolkit/widgets/application.cpp).

Usage: check_layers.py [--self-test] SOURCE_ROOT
Exit 0 when the tree keeps the rules; otherwise each offence is printed and the exit code is 1. The self-test
plants each offence alone in a small tree and prints what the check says of it.
"""

import pathlib
import re
import sys
import tempfile
from dataclasses import dataclass

# How much of Qt a folder may include.
NO_QT, QT_GUI, QT_WIDGETS = "none", "gui", "widgets"


@dataclass(frozen=True)
class Folder:
    path: str
    uses: tuple = ()
    qt: str = QT_WIDGETS


# The program's folders from the bottom up, as their targets link each other (each folder's CMakeLists.txt).
# A folder may include its own headers and those of the folders it uses, and of the folders those use.
FOLDERS = [
    Folder("toolkit/core", qt=NO_QT),
    Folder("toolkit/widgets", uses=("toolkit/core",)),
    Folder("unit1/rules", uses=("toolkit/core",), qt=NO_QT),
    Folder("lab/rules", uses=("unit1/rules",), qt=NO_QT),
    Folder("lab/files", uses=("lab/rules",), qt=QT_GUI),
    Folder("lab", uses=("lab/files", "toolkit/widgets")),
    Folder("unit1", uses=("lab", "unit1/rules", "toolkit/widgets")),
    Folder("app", uses=("unit1",)),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".cpp"}
QT_INCLUDE = re.compile(r"Q[A-Za-z]|qt")
WIDGETS_INCLUDE = re.compile(r"(QtWidgets/)?Q(Widget|Dialog|FileDialog|MessageBox|Application|Menu|"
                             r"LineEdit|AbstractButton|PushButton|Layout|Style)\b|QtWidgets$")
# The controls of the toolkit: the files whose name ends in this, in this folder.
CONTROL_FOLDER = "toolkit/widgets"
CONTROL_SUFFIX = "control"
# Headers a control must never reach: the window and the application it is used in.
ABOVE_CONTROLS = {"application.h", "form.h", "formbuilder.h"}
# The platform seam: platform.h and one platform_<name>.cpp for each platform.
SEAM_FOLDER = "toolkit/widgets"
SEAM_NAME = re.compile(r"platform(_[a-z0-9]+)?$")
PLATFORM_CONDITION = re.compile(
    r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*(Q_OS_|VZ_HAVE_XCB|_WIN32|__linux__|__EMSCRIPTEN__)", re.MULTILINE)
# Where the program starts, the one place that asks which platform it runs on; everything else is handed
# the part of the platform it needs.
PLATFORM_ASKED = re.compile(r"\bPlatform::current\s*\(")
PROGRAM_START = "toolkit/widgets/application.cpp"


def ordered_closure(folders):
    """Each folder -> every folder it may include: itself, those it uses, and theirs. A folder uses only
    folders listed before it, so the layers have no circle."""
    reach = {}
    for folder in folders:
        for used in folder.uses:
            if used not in reach:
                raise ValueError(f"{folder.path} uses {used}, which is not listed below it")
        reach[folder.path] = {folder.path}.union(*(reach[used] for used in folder.uses))
    return reach


def sources(root, folder):
    path = root / folder
    if not path.is_dir():
        return []
    return sorted(p for p in path.iterdir() if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def code_of(path):
    """The file's text without its // comments, which may name anything."""
    return re.sub(r"//[^\n]*", "", path.read_text(encoding="utf-8"))


class Tree:
    def __init__(self, root, folders):
        self.root = root
        self.folders = {folder.path: folder for folder in folders}
        self.reach = ordered_closure(folders)
        self.files = {folder.path: sources(root, folder.path) for folder in folders}
        # Header name -> the folders that hold a header of that name, to tell an include that names none.
        self.header_folders = {}
        for folder, paths in self.files.items():
            for path in paths:
                if path.suffix == ".h":
                    self.header_folders.setdefault(path.name, []).append(folder)

    def folder_of(self, path):
        folder = path.parent.relative_to(self.root).as_posix()
        return folder if folder in self.folders else None

    def resolve(self, including, name):
        """The folder an include reaches, and whether it names the header from the top of the tree."""
        from_top = self.root / name
        if from_top.is_file() and self.folder_of(from_top):
            return self.folder_of(from_top), True
        from_here = (including.parent / name).resolve()
        if from_here.is_file() and self.root.resolve() in from_here.parents:
            folder = from_here.parent.relative_to(self.root.resolve()).as_posix()
            if folder in self.folders:
                return folder, False
        holders = self.header_folders.get(pathlib.PurePath(name).name, [])
        return (holders[0] if len(holders) == 1 else None), False

    def violations(self):
        found = []
        for folder, paths in self.files.items():
            rules = self.folders[folder]
            for path in paths:
                found += self.include_offences(folder, rules, path)
                found += platform_offences(self.root, folder, path)
            found += self.circles(folder)
        found += self.controls_reaching_up()
        return found

    def include_offences(self, folder, rules, path):
        found = []
        for bracket, name in INCLUDE.findall(code_of(path)):
            closing = ">" if bracket == "<" else '"'
            where = f"{path.relative_to(self.root).as_posix()}: #include {bracket}{name}{closing}"
            if bracket == "<":
                is_qt = QT_INCLUDE.match(name) is not None
                if is_qt and rules.qt == NO_QT:
                    found.append(f"{where} (Qt in {folder}/, which stays free of it)")
                elif is_qt and rules.qt == QT_GUI and WIDGETS_INCLUDE.match(name):
                    found.append(f"{where} (widgets in {folder}/, which uses Qt's pictures only)")
                continue
            target, from_top = self.resolve(path, name)
            if target is None:
                continue  # a generated header or one of Qt's, not the program's
            if not from_top:
                found.append(f"{where} (names a header of {target}/ without its folder: "
                             f'"{target}/{pathlib.PurePath(name).name}")')
            if target not in self.reach[folder]:
                found.append(f"{where} ({folder}/ does not use {target}/: the include runs against the "
                             "direction or beside it)")
        return found

    def local_includes(self, folder):
        """Each file of the folder -> the names of the folder's own headers it includes."""
        names = {path.name for path in self.files[folder]}
        graph = {}
        for path in self.files[folder]:
            included = set()
            for bracket, name in INCLUDE.findall(code_of(path)):
                target, _ = self.resolve(path, name) if bracket == '"' else (None, False)
                if target == folder and pathlib.PurePath(name).name in names:
                    included.add(pathlib.PurePath(name).name)
            included.discard(path.name)
            graph[path.name] = sorted(included)
        return graph

    def circles(self, folder):
        """Include circles among the folder's files, a header and its source taken as one unit."""
        unit = lambda name: pathlib.PurePath(name).stem
        edges = {}
        for name, included in self.local_includes(folder).items():
            edges.setdefault(unit(name), set()).update(unit(n) for n in included if unit(n) != unit(name))
        found, state, trail = [], {}, []

        def visit(node):
            state[node] = "open"
            trail.append(node)
            for nxt in sorted(edges.get(node, ())):
                if state.get(nxt) == "open":
                    circle = trail[trail.index(nxt):] + [nxt]
                    found.append(f"{folder}/: include circle {' -> '.join(circle)}")
                elif nxt not in state:
                    visit(nxt)
            trail.pop()
            state[node] = "done"

        for node in sorted(edges):
            if node not in state:
                visit(node)
        return found

    def controls_reaching_up(self):
        """Controls that include, directly or through the folder's headers, the application or a form."""
        if CONTROL_FOLDER not in self.files:
            return []
        graph = self.local_includes(CONTROL_FOLDER)
        found = []
        for name in sorted(graph):
            if not pathlib.PurePath(name).stem.endswith(CONTROL_SUFFIX):
                continue
            seen, todo = set(), list(graph[name])
            while todo:
                header = todo.pop()
                if header in seen:
                    continue
                seen.add(header)
                todo += graph.get(header, [])
            for header in sorted(seen & ABOVE_CONTROLS):
                found.append(f"{CONTROL_FOLDER}/{name}: reaches {header} (a control only emits; its owner connects)")
        return found


def platform_offences(root, folder, path):
    """Platform tests outside the platform seam, and the platform asked for outside the program's start."""
    relative = path.relative_to(root).as_posix()
    in_seam = folder == SEAM_FOLDER and SEAM_NAME.match(path.stem)
    found = []
    text = code_of(path)
    if not in_seam:
        for match in PLATFORM_CONDITION.finditer(text):
            found.append(f"{relative}: {match.group(0).strip()} (platform code belongs in the platform seam)")
        if relative != PROGRAM_START and PLATFORM_ASKED.search(text):
            found.append(f"{relative}: asks Platform::current() (only {PROGRAM_START} does; the rest is "
                         "handed the part it needs)")
    return found


def violations(root, folders=FOLDERS):
    return Tree(root, folders).violations()


# --- the self-test ------------------------------------------------------------------------------------

# A small clean tree: a few files in every folder, each including what its folder may.
CLEAN_TREE = {
    "toolkit/core/intparse.h": "",
    "toolkit/core/intparse.cpp": '#include "toolkit/core/intparse.h"\n#include <string>\n',
    "toolkit/widgets/application.h": '#include "toolkit/widgets/form.h"\n#include "toolkit/widgets/heldkeys.h"\n',
    "toolkit/widgets/application.cpp": '#include "toolkit/widgets/application.h"\n'
                                       '#include "toolkit/widgets/platform.h"\n'
                                       "const Platform &platform = Platform::current();\n",
    "toolkit/widgets/form.h": '#include "toolkit/core/intparse.h"\n#include <QWidget>\n',
    "toolkit/widgets/form.cpp": '#include "toolkit/widgets/form.h"\n#include "toolkit/widgets/editcontrol.h"\n',
    "toolkit/widgets/heldkeys.h": "",
    "toolkit/widgets/heldkeys.cpp": '#include "toolkit/widgets/heldkeys.h"\n',
    "toolkit/widgets/editcontrol.h": '#include "toolkit/core/intparse.h"\n',
    "toolkit/widgets/editcontrol.cpp": '#include "toolkit/widgets/editcontrol.h"\n#include "toolkit/widgets/heldkeys.h"\n',
    "toolkit/widgets/shapecontrol.h": "",
    "toolkit/widgets/platform.h": "",
    "toolkit/widgets/platform_x11.cpp": '#include "toolkit/widgets/platform.h"\n#ifdef Q_OS_LINUX\n#endif\n'
                                        "const Platform &Platform::current() { return x11; }\n",
    "unit1/rules/cellgrid.h": "#include <array>\n",
    "unit1/rules/commitrule.cpp": '#include "unit1/rules/cellgrid.h"\n#include "toolkit/core/intparse.h"\n',
    "lab/rules/hiding.h": '#include "unit1/rules/cellgrid.h"\n',
    "lab/rules/hiding.cpp": '#include "lab/rules/hiding.h"\n#include "toolkit/core/intparse.h"\n',
    "lab/files/picturefiles.h": '#include "lab/rules/hiding.h"\n#include <QString>\n',
    "lab/files/picturefiles.cpp": '#include "lab/files/picturefiles.h"\n#include <QImageReader>\n#include <QSaveFile>\n',
    "lab/hidinglab.h": '#include "unit1/rules/cellgrid.h"\n#include "toolkit/widgets/platform.h"\n',
    "lab/hidinglab.cpp": '#include "lab/hidinglab.h"\n#include "lab/files/picturefiles.h"\n'
                         '#include "toolkit/widgets/editcontrol.h"\n#include <QMessageBox>\n'
                         "// The files are handed in; no Platform::current() here.\n",
    "unit1/tvedurazaravaza.h": '#include "toolkit/widgets/form.h"\n',
    "unit1/tvedurazaravaza.cpp": '#include "unit1/tvedurazaravaza.h"\n#include "lab/hidinglab.h"\n'
                                 '#include "unit1/rules/cellgrid.h"\n',
    "app/startup.h": '#include "toolkit/widgets/application.h"\n#include "unit1/tvedurazaravaza.h"\n',
    "app/main.cpp": '#include "app/startup.h"\n',
}

# Each offence alone: the files it changes in the clean tree, and what the check must say of it.
AGAINST = "does not use"
UNNAMED = "without its folder"
OFFENCES = {
    "an include against the direction": ({"lab/rules/hiding.cpp": '#include "lab/hidinglab.h"\n'}, AGAINST),
    "the toolkit reaching the window": ({"toolkit/widgets/form.h": '#include "unit1/tvedurazaravaza.h"\n'}, AGAINST),
    "the grid's rules reaching the lab": ({"unit1/rules/commitrule.cpp": '#include "lab/rules/hiding.h"\n'}, AGAINST),
    "the window reaching the start-up": ({"unit1/tvedurazaravaza.cpp": '#include "app/startup.h"\n'}, AGAINST),
    "an include of a folder beside, not used": (
        {"lab/files/picturefiles.cpp": '#include "toolkit/widgets/editcontrol.h"\n'}, AGAINST),
    "a header named from the including file's place": ({"lab/hidinglab.cpp": '#include "rules/hiding.h"\n'}, UNNAMED),
    "a header of the same folder named without it": ({"lab/rules/hiding.cpp": '#include "hiding.h"\n'}, UNNAMED),
    "a header of another folder named without it": ({"lab/hidinglab.cpp": '#include "editcontrol.h"\n'}, UNNAMED),
    "a relative path up and across": (
        {"unit1/rules/commitrule.cpp": '#include "../../lab/rules/hiding.h"\n'}, UNNAMED),
    "Qt in the toolkit's core": ({"toolkit/core/intparse.cpp": "#include <QString>\n"}, "free of it"),
    "Qt in the grid's rules": ({"unit1/rules/commitrule.cpp": "#include <QtCore/QString>\n"}, "free of it"),
    "Qt in the lab's rules": ({"lab/rules/hiding.h": "#include <QByteArray>\n"}, "free of it"),
    "widgets in the picture files": ({"lab/files/picturefiles.cpp": "#include <QMessageBox>\n"}, "pictures only"),
    "a widget module in the picture files": (
        {"lab/files/picturefiles.h": "#include <QtWidgets/QWidget>\n"}, "pictures only"),
    "an include circle of two units": (
        {"toolkit/widgets/form.cpp": '#include "toolkit/widgets/form.h"\n#include "toolkit/widgets/editcontrol.h"\n',
         "toolkit/widgets/editcontrol.cpp": '#include "toolkit/widgets/form.h"\n'}, "circle form -> editcontrol"),
    "an include circle through a third unit": (
        {"toolkit/widgets/application.cpp": '#include "toolkit/widgets/form.h"\n',
         "toolkit/widgets/form.cpp": '#include "toolkit/widgets/heldkeys.h"\n',
         "toolkit/widgets/heldkeys.cpp": '#include "toolkit/widgets/application.h"\n'},
        "circle application -> form -> heldkeys"),
    "a control including the application": (
        {"toolkit/widgets/editcontrol.cpp": '#include "toolkit/widgets/application.h"\n'}, "reaches application.h"),
    "a control including the form": (
        {"toolkit/widgets/shapecontrol.h": '#include "toolkit/widgets/form.h"\n'}, "shapecontrol.h: reaches form.h"),
    "a control reaching the form through a header": (
        {"toolkit/widgets/editcontrol.h": '#include "toolkit/widgets/heldkeys.h"\n',
         "toolkit/widgets/heldkeys.h": '#include "toolkit/widgets/form.h"\n'}, "editcontrol.h: reaches form.h"),
    "a platform test outside the seam": ({"toolkit/widgets/form.cpp": "#ifdef Q_OS_WIN\n#endif\n"}, "platform seam"),
    "an X11 test in the core": (
        {"toolkit/core/intparse.cpp": "#  if defined(VZ_HAVE_XCB_XKB)\n#endif\n"}, "platform seam"),
    "a Windows test in app": ({"app/main.cpp": "#elif _WIN32\n"}, "platform seam"),
    "the platform asked for by the lab": (
        {"lab/hidinglab.cpp": "bool page = Platform::current().pageAddress();\n"}, "asks Platform::current()"),
}


def write_tree(root, files):
    for name, text in files.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text, encoding="utf-8")


def self_test():
    """The check passes the clean tree and catches each offence planted alone in it."""
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        write_tree(root, CLEAN_TREE)
        if found := violations(root):
            print(f"self-test: the check complains about a clean tree: {found}")
            return False
    try:
        ordered_closure([Folder("lab", uses=("unit1",)), Folder("unit1", uses=("lab",))])
        print("self-test: the check took two folders that use each other")
        return False
    except ValueError as refusal:
        print(f"self-test: refused two folders that use each other: {refusal}")
    for what, (planted, said) in OFFENCES.items():
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            write_tree(root, CLEAN_TREE)
            write_tree(root, planted)
            caught = [line for line in violations(root) if said in line]
            if not caught:
                print(f"self-test: the check missed {what}")
                return False
            print(f"self-test: caught {what}: {caught[0]}")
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
    root = pathlib.Path(args[0])
    missing = [folder.path for folder in FOLDERS if not (root / folder.path).is_dir()]
    if missing:
        print(f"no such folders: {', '.join(missing)}")
        return 1
    found = violations(root)
    for line in found:
        print(line)
    if found:
        return 1
    print("includes run one way through the folders, from the bottom up " +
          ", ".join(folder.path for folder in FOLDERS) + "; each reaches only the folders it uses, without "
          "circles; controls only emit; platform code stays in the platform seam, and only the program's start "
          "asks for the platform")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
