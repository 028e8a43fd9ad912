#!/usr/bin/env python3
"""Makes the web page's folder of static files from what the web build linked (the program's .js and .wasm
and Qt's loader, qtloader.js) and the page's own files in web/:

    index.html              the page (web/index.html.in)
    serviceworker.js        keeps the page for use offline (web/serviceworker.js.in)
    manifest.webmanifest    lets a browser install the page as an app, with icons/192.png and 512.png
    icons/16.png, 32.png    the page's icon
    <build>/                the program's files, each with a brotli (.br) and a gzip (.gz) copy beside it

<build> names the build: a hash of everything that goes into the folder, so a new build has new addresses
and a browser never mixes its files with an older build's. A folder that is up to date is left alone, a
compressed copy of an unchanged file is taken over from the older build, and older builds are removed.
    scripts/web-site.py [--program NAME] LINKED_FOLDER SITE_FOLDER"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The site's files that do not change with the program, by their name in the site, from the source tree.
ICONS = {
    "icons/16.png": "resources/icons/hicolor/16x16/apps/vedurazaravaza.png",
    "icons/32.png": "resources/icons/hicolor/32x32/apps/vedurazaravaza.png",
    "icons/192.png": "resources/icons/web/vedurazaravaza-192.png",
    "icons/512.png": "resources/icons/web/vedurazaravaza-512.png",
}
MANIFEST = ("manifest.webmanifest", "web/manifest.webmanifest")
WORKER = ("serviceworker.js", "web/serviceworker.js.in")
PAGE = ("index.html", "web/index.html.in")
# Compressed copies: brotli at its best, which today's browsers ask for over https (and from this machine);
# gzip at its best for the rest, such as plain http from another machine.
COMPRESSORS = ((".br", ["brotli", "-q", "11", "-c"]), (".gz", ["gzip", "-9", "-n", "-c"]))
BUILD_NAME = re.compile(r"^[0-9a-f]{16}$")
PLACEHOLDER = re.compile(r"@[A-Z_]+@")


def program_files(program):
    return [f"{program}.js", f"{program}.wasm", "qtloader.js"]


def build_id(program, linked):
    """The hash of everything the site is made of, this script included."""
    digest = hashlib.sha256(program.encode() + b"\0")
    inputs = [(name, os.path.join(linked, name)) for name in program_files(program)]
    inputs += [(source, os.path.join(TOP, source)) for source in [*ICONS.values(), MANIFEST[1], WORKER[1], PAGE[1]]]
    inputs.append(("web-site.py", os.path.abspath(__file__)))
    for name, path in inputs:
        with open(path, "rb") as content:
            data = content.read()
        digest.update(f"{name}\0{len(data)}\0".encode() + data)
    return digest.hexdigest()[:16]


def fill(template, values):
    with open(os.path.join(TOP, template), encoding="utf-8") as source:
        text = source.read()
    for key, value in values.items():
        text = text.replace(f"@{key}@", value)
    left = PLACEHOLDER.findall(text)
    if left:
        raise SystemExit(f"web-site: {template} names {', '.join(sorted(set(left)))}, which nothing fills")
    return text.encode("utf-8")


def write(path, data):
    """Writes `data` to `path` whole or not at all."""
    with tempfile.NamedTemporaryFile(dir=os.path.dirname(path), delete=False) as out:
        out.write(data)
    os.chmod(out.name, 0o644)
    os.replace(out.name, path)


def same_content(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as first, open(b, "rb") as second:
        while True:
            chunk = first.read(1 << 20)
            if chunk != second.read(1 << 20):
                return False
            if not chunk:
                return True


def compress(source, suffix, command, older_builds):
    """Writes the compressed copy of `source`; an older build's copy of the same content is taken over."""
    name = os.path.basename(source)
    previous = [os.path.join(older, name) for older in older_builds]
    same = next((path for path in previous if os.path.isfile(path + suffix) and same_content(path, source)), None)
    if same:
        shutil.copyfile(same + suffix, source + suffix)
    else:
        with open(source + suffix + ".part", "wb") as out:
            subprocess.run(command + [source], stdout=out, check=True)
        os.replace(source + suffix + ".part", source + suffix)
    # Servers that check whether the copy is current compare the times (nginx recommends they be equal).
    status = os.stat(source)
    os.utime(source + suffix, ns=(status.st_atime_ns, status.st_mtime_ns))


def make_program_folder(program, linked, site, build):
    """Writes the folder <build>/, whole or not at all."""
    older_builds = [os.path.join(site, entry) for entry in os.listdir(site)
                    if BUILD_NAME.match(entry) and entry != build]
    partial = os.path.join(site, f".partial-{build}")
    shutil.rmtree(partial, ignore_errors=True)
    os.makedirs(partial)
    files = [os.path.join(partial, name) for name in program_files(program)]
    for name, path in zip(program_files(program), files):
        shutil.copy2(os.path.join(linked, name), path)
    # The largest file first: its brotli copy takes longest. Two at a time.
    jobs = sorted(((path, suffix, command) for path in files for suffix, command in COMPRESSORS),
                  key=lambda job: -os.path.getsize(job[0]))
    with ThreadPoolExecutor(max_workers=2) as pool:
        for done in [pool.submit(compress, *job, older_builds) for job in jobs]:
            done.result()
    os.replace(partial, os.path.join(site, build))


def remove_older(site, program, build):
    # Older builds, interrupted runs, and the program's files of the earlier, flat folder.
    flat = {name + suffix for name in program_files(program) for suffix in ("", ".br", ".gz")}
    for entry in os.listdir(site):
        path = os.path.join(site, entry)
        if (BUILD_NAME.match(entry) and entry != build) or entry.startswith(".partial-"):
            shutil.rmtree(path)
        elif entry in flat and os.path.isfile(path):
            os.remove(path)


def sizes(site, build, program):
    for name in program_files(program):
        path = os.path.join(site, build, name)
        figures = ", ".join(f"{suffix} {os.path.getsize(path + suffix) / 1e6:.2f} MB" for suffix, _ in COMPRESSORS)
        print(f"web-site: {name} {os.path.getsize(path) / 1e6:.2f} MB, {figures}", file=sys.stderr)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", default="vedurazaravaza", help="the name of the program's .js and .wasm")
    parser.add_argument("linked", help="the folder where the build left the program's .js and .wasm and qtloader.js")
    parser.add_argument("site")
    args = parser.parse_args(argv)
    build = build_id(args.program, args.linked)
    site = args.site
    os.makedirs(site, exist_ok=True)
    page_path = os.path.join(site, PAGE[0])
    if os.path.isdir(os.path.join(site, build)) and os.path.isfile(page_path):
        with open(page_path, encoding="utf-8") as page:
            if f"'{build}'" in page.read():
                print(f"web-site: {site} holds build {build} already", file=sys.stderr)
                return 0

    if not os.path.isdir(os.path.join(site, build)):
        make_program_folder(args.program, args.linked, site, build)
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for name, source in ICONS.items():
        with open(os.path.join(TOP, source), "rb") as icon:
            write(os.path.join(site, name), icon.read())
    with open(os.path.join(TOP, MANIFEST[1]), "rb") as manifest:
        write(os.path.join(site, MANIFEST[0]), manifest.read())
    values = {"PROGRAM_NAME": args.program, "BUILD": build,
              "FILES": json.dumps(["manifest.webmanifest", *ICONS]
                                  + [f"{build}/{name}" for name in program_files(args.program)])}
    write(os.path.join(site, WORKER[0]), fill(WORKER[1], values))
    # The page last: it names the build, whose files are all in place by now.
    write(page_path, fill(PAGE[1], values))
    remove_older(site, args.program, build)
    print(f"web-site: {site} holds build {build}", file=sys.stderr)
    sizes(site, build, args.program)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
