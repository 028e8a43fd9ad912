#!/usr/bin/env python3
"""Checks that the program's includes run one way: app -> unit1 -> toolkit -> Qt.

- nothing in toolkit/ includes a header of unit1/ or app/;
- toolkit/core/ and unit1's pure rules include no Qt header, and unit1's picture files no widget header;
- nothing in unit1/ includes a header of app/;
- in app/ only the entry (main.cpp) and the start-up (startup.*) include headers of unit1/;
- inside each folder, the files include each other without a circle (a header and its source count as one);
- no control (toolkit/widgets/*control.h and .cpp) includes the application or form header, directly or
  through other headers of its folder: a control emits signals, its owner connects them;
- no file outside the platform seam (toolkit/widgets/platform*.*) asks which platform it is built for.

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
PURE_UNIT1 = {"commitrule.h", "commitrule.cpp", "teachingtext.h", "teachingtext.cpp", "cellgrid.h", "result.h",
              "celllevels.h", "celllevels.cpp", "hiding.h", "hiding.cpp", "areaaverage.h", "areaaverage.cpp",
              "pictureformats.h", "pictureformats.cpp"}
# Files of unit1 that read and write pictures: Qt's image classes, but no widgets, so the web page, a drop
# and a menu can all use them.
PICTURE_UNIT1 = {"picturefiles.h", "picturefiles.cpp", "picturelink.h", "picturelink.cpp"}
WIDGETS_INCLUDE = re.compile(r"(QtWidgets/)?Q(Widget|Dialog|FileDialog|MessageBox|Application|Menu|"
                             r"LineEdit|AbstractButton|PushButton|Layout|Style)\b|QtWidgets$")
# The only files of app/ that may include unit1's headers.
APP_ENTRY = {"main.cpp", "startup.h", "startup.cpp"}
# The controls of the toolkit: the files whose name ends in this, in this folder.
CONTROL_FOLDER = "toolkit/widgets"
CONTROL_SUFFIX = "control"
# Headers a control must never reach: the window and the application it is used in.
ABOVE_CONTROLS = {"application.h", "form.h", "formbuilder.h"}
# The one place that may ask which platform it is built for: platform.h and platform_<name>.cpp.
SEAM_FOLDER = "toolkit/widgets"
SEAM_NAME = re.compile(r"platform(_[a-z0-9]+)?$")
PLATFORM_CONDITION = re.compile(
    r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*(Q_OS_|VZ_HAVE_XCB|_WIN32|__linux__|__EMSCRIPTEN__)", re.MULTILINE)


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
                if is_qt and layer == "unit1" and path.name in PICTURE_UNIT1 and WIDGETS_INCLUDE.match(name):
                    found.append(f"{where} (widgets in the picture files, which use Qt's image classes only)")
                if bracket != '"':
                    continue
                target = owner.get(pathlib.PurePath(name).name)
                if target is None:
                    continue
                if LAYERS.index(target) > rank:
                    found.append(f"{where} (includes {target}/ from below)")
                elif layer == "app" and target == "unit1" and path.name not in APP_ENTRY:
                    found.append(f"{where} (only the entry and the start-up include unit1/)")
        found += folder_circles(root, layer)
        found += platform_conditions(root, layer)
    found += controls_reaching_up(root)
    return found


def local_includes(root, layer):
    """Each file of the folder -> the names of the folder's own headers it includes."""
    files = {path.name: path for path in sources(root, layer)}
    graph = {}
    for name, path in files.items():
        included = (pathlib.PurePath(n).name for b, n in INCLUDE.findall(path.read_text(encoding="utf-8")) if b == '"')
        graph[name] = sorted({n for n in included if n in files and n != name})
    return graph


def folder_circles(root, layer):
    """Include circles among the folder's files, a header and its source taken as one unit."""
    unit = lambda name: pathlib.PurePath(name).stem
    edges = {}
    for name, included in local_includes(root, layer).items():
        edges.setdefault(unit(name), set()).update(unit(n) for n in included if unit(n) != unit(name))
    found, state, path = [], {}, []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                circle = path[path.index(nxt):] + [nxt]
                found.append(f"{layer}/: include circle {' -> '.join(circle)}")
            elif nxt not in state:
                visit(nxt)
        path.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node)
    return found


def controls_reaching_up(root):
    """Controls that include, directly or through the folder's headers, the application or a form."""
    if not (root / CONTROL_FOLDER).is_dir():
        return []
    graph = local_includes(root, CONTROL_FOLDER)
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


def platform_conditions(root, layer):
    """Platform tests outside the platform seam."""
    found = []
    for path in sources(root, layer):
        if layer == SEAM_FOLDER and SEAM_NAME.match(path.stem):
            continue
        for match in PLATFORM_CONDITION.finditer(path.read_text(encoding="utf-8")):
            line = match.group(0).strip()
            found.append(f"{path.relative_to(root)}: {line} (platform code belongs in the platform seam)")
    return found


def self_test():
    """The check must catch each fault alone in an otherwise clean tree, and pass the clean tree."""
    cases = {
        "an upward include": {"toolkit/widgets/form.h": '#include "tvedurazaravaza.h"\n'},
        "Qt in the core": {"toolkit/core/intparse.cpp": "#include <QString>\n"},
        "Qt in the pure rules": {"unit1/commitrule.cpp": "#include <QtCore/QString>\n"},
        "Qt in the hiding rules": {"unit1/hiding.h": "#include <QByteArray>\n"},
        "widgets in the picture files": {"unit1/picturefiles.cpp": "#include <QMessageBox>\n"},
        "a widget module in the picture link": {"unit1/picturelink.h": "#include <QtWidgets/QWidget>\n"},
        "unit1 reaching app": {"unit1/tvedurazaravaza.cpp": '#include "startup.h"\n'},
        "app beside the entry reaching unit1": {"app/other.cpp": '#include "tvedurazaravaza.h"\n'},
        "an include circle of two units": {"toolkit/widgets/form.cpp": '#include "form.h"\n#include "editcontrol.h"\n',
                                           "toolkit/widgets/editcontrol.cpp": '#include "form.h"\n'},
        "an include circle through a third unit": {
            "toolkit/widgets/application.cpp": '#include "form.h"\n',
            "toolkit/widgets/form.cpp": '#include "heldkeys.h"\n',
            "toolkit/widgets/heldkeys.cpp": '#include "application.h"\n'},
        "a control including the application": {"toolkit/widgets/editcontrol.cpp": '#include "application.h"\n'},
        "a control including the form": {"toolkit/widgets/shapecontrol.h": '#include "form.h"\n'},
        "a control reaching the form through a header": {
            "toolkit/widgets/editcontrol.h": '#include "heldkeys.h"\n',
            "toolkit/widgets/heldkeys.h": '#include "form.h"\n'},
        "a platform test outside the seam": {"toolkit/widgets/form.cpp": "#ifdef Q_OS_WIN\n#endif\n"},
        "an X11 test in the core": {"toolkit/core/intparse.cpp": "#  if defined(VZ_HAVE_XCB_XKB)\n#endif\n"},
        "a Windows test in app": {"app/main.cpp": "#elif _WIN32\n"},
    }
    base = {layer: [] for layer in LAYERS}
    base["toolkit/core"] = ["intparse.h", "intparse.cpp"]
    base["toolkit/widgets"] = ["application.h", "application.cpp", "form.h", "form.cpp", "heldkeys.h",
                               "heldkeys.cpp", "editcontrol.h", "editcontrol.cpp", "shapecontrol.h",
                               "platform.h", "platform_x11.cpp"]
    base["unit1"] = ["tvedurazaravaza.h", "tvedurazaravaza.cpp", "commitrule.cpp", "hiding.h", "picturefiles.cpp",
                     "picturelink.h"]
    base["app"] = ["startup.h", "main.cpp", "other.cpp"]
    # What the clean tree holds beyond an include of the core: the seam asks for its platform, the form
    # uses a control, the application a form, and a control the held keys.
    clean = {
        "toolkit/widgets/platform_x11.cpp": '#include "platform.h"\n#ifdef Q_OS_LINUX\n#endif\n',
        "toolkit/widgets/form.cpp": '#include "form.h"\n#include "editcontrol.h"\n',
        "toolkit/widgets/application.h": '#include "form.h"\n#include "heldkeys.h"\n',
        "toolkit/widgets/editcontrol.cpp": '#include "editcontrol.h"\n#include "heldkeys.h"\n',
        "unit1/picturefiles.cpp": '#include "hiding.h"\n#include <QImageReader>\n#include <QSaveFile>\n',
    }
    for what, bad_files in cases.items():
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for layer, names in base.items():
                (root / layer).mkdir(parents=True, exist_ok=True)
                for name in names:
                    (root / layer / name).write_text('#include "intparse.h"\n', encoding="utf-8")
            for name, text in clean.items():
                (root / name).write_text(text, encoding="utf-8")
            if violations(root):
                print(f"self-test: the check complains about a clean tree: {violations(root)}")
                return False
            for name, text in bad_files.items():
                (root / name).write_text(text, encoding="utf-8")
            if not violations(root):
                print(f"self-test: the check missed {what}")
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
    print("includes run one way: app -> unit1 -> toolkit -> Qt, without circles; controls only emit; "
          "platform code stays in the platform seam")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
