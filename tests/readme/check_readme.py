#!/usr/bin/python3
"""The README's commands, run as a new user runs them.

    check_readme.py commands TOP SCRATCH
        Copies the working tree of TOP (what a clone holds, without build folders) to SCRATCH/clone, then
        follows the README's "Set-up" and "Installing" sections there:
        - `bash scripts/run.sh` runs in a private X session: it must build the program, open the main
          window with its start-up picture, and end with code 0 when the window is closed with Alt+F4;
        - `bash scripts/test.sh` (this very run) and the other scripts named in a block must exist and parse;
        - every other command of a block runs in the clone (HOME in SCRATCH, for `~/.local`) and must end
          with 0, except those under sudo, which would change this machine: the files they name must exist;
        - afterwards every build-release/ or ~/.local/ path the two sections name must exist.
    check_readme.py windows-paths TOP EXE
        After the Windows build: every build-windows/ path the README names exists, and the one it runs
        with wine is the program EXE that was built.

A command of a block that this check does not know how to prove fails it, so that a new command in the
README gets a check of its own.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys

from xsession import E2EError, Program, XSession, scaled, startup_picture_sample

# A clean Release build of the program on a busy 2-core machine takes two to four minutes.
BUILD_TIMEOUT = scaled(900.0)
# Other commands of the README: a configure, a build that is already done, cpack, an install.
COMMAND_TIMEOUT = scaled(600.0)
RUN_COMMAND = "bash scripts/run.sh"
# A point of the window's ground, near its top-left corner: no cell and no square.
GROUND_POINT = (4, 4)
TEST_COMMAND = "bash scripts/test.sh"
SECTIONS = ("Set-up", "Installing")


def sections(readme, names):
    """The text of each second-level section in `names`, its subsections included."""
    found = {}
    current = None
    fenced = False
    for line in readme.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        # A comment line in a shell block is no heading.
        heading = None if fenced else re.match(r"^(#+)\s+(.*)$", line)
        if heading and len(heading.group(1)) <= 2:
            current = heading.group(2).strip() if heading.group(2).strip() in names else None
            continue
        if current:
            found.setdefault(current, []).append(line)
    missing = [name for name in names if name not in found]
    if missing:
        raise E2EError(f"the README has no section {', '.join(missing)}")
    return {name: "\n".join(lines) for name, lines in found.items()}


def shell_blocks(text):
    """The command lines of the ```sh blocks of `text`, comments and blank lines left out."""
    commands = []
    for block in re.findall(r"^```sh\n(.*?)^```", text, flags=re.S | re.M):
        for line in block.splitlines():
            command = line.split(" #", 1)[0].strip()
            if command and not command.startswith("#"):
                commands.append(command)
    return commands


def named_paths(text, prefixes):
    """Every path in `text` (quoted in backticks or written in a command) that starts with one of
    `prefixes`, a leading ./ dropped."""
    paths = set()
    for token in re.findall(r"[\w~./-]+", text):
        token = token[2:] if token.startswith("./") else token
        token = token.rstrip(".")
        if token.startswith(prefixes):
            paths.add(token)
    return sorted(paths)


def copy_tree(top, destination):
    """The files a clone of TOP holds: tracked and untracked ones that git does not ignore."""
    listed = subprocess.run(["git", "-C", top, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode != 0:
        raise E2EError(f"git ls-files in {top} failed: {listed.stderr.decode(errors='replace').strip()}")
    for name in filter(None, listed.stdout.decode().split("\0")):
        source = os.path.join(top, name)
        if not os.path.lexists(source):
            continue  # deleted in the working tree
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)


def run_program_command(clone):
    """`bash scripts/run.sh` in an X session: the window opens with its start-up picture and Alt+F4
    ends the program with 0."""
    script = os.path.join(clone, "scripts", "run.sh")
    print(f"running: {RUN_COMMAND} (in {clone})", flush=True)
    with XSession() as session:
        try:
            program = Program(session, "bash", args=[script], start_timeout=BUILD_TIMEOUT)
        except E2EError as error:
            raise E2EError(f"{RUN_COMMAND} opened no window: {error}") from None
        try:
            program.wait_for_pixels(startup_picture_sample(), "the start-up picture")
            # As a person does, a click into the window (on its ground, which commits nothing) before the
            # key: the window manager closes the window that holds the keyboard, which the click settles.
            program.click_client(*GROUND_POINT)
            program.settle()
            session.input.key("alt+F4")
            code = program.wait_exit()
        except E2EError as error:
            raise E2EError(f"{RUN_COMMAND}: {error}\nit printed:\n{program.output()[-3000:]}") from None
        if code != 0:
            raise E2EError(f"{RUN_COMMAND} ended with code {code} after Alt+F4, expected 0:\n"
                           f"{program.output()[-3000:]}")
    print(f"  the window opened with its start-up picture; Alt+F4 ended it with 0", flush=True)


def check_script(clone, command):
    """A `bash scripts/NAME.sh` command whose run this check does not repeat: the script exists and parses."""
    script = os.path.join(clone, shlex.split(command)[1])
    if not os.path.isfile(script):
        raise E2EError(f"README command {command!r}: {script} does not exist")
    parsed = subprocess.run(["bash", "-n", script], capture_output=True, text=True)
    if parsed.returncode != 0:
        raise E2EError(f"README command {command!r}: bash cannot parse it: {parsed.stderr.strip()}")
    print(f"  {command}: the script exists and parses", flush=True)


def run_command(clone, home, command):
    print(f"running: {command}", flush=True)
    env = dict(os.environ, HOME=home)
    result = subprocess.run(["bash", "-c", command], cwd=clone, env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=COMMAND_TIMEOUT)
    if result.returncode != 0:
        raise E2EError(f"README command {command!r} failed with code {result.returncode}:\n"
                       f"{(result.stdout + result.stderr)[-3000:]}")


def check_paths_exist(base, paths, what):
    missing = [path for path in paths if not os.path.lexists(os.path.join(base, path))]
    if missing:
        raise E2EError(f"{what} the README names do not exist: {', '.join(missing)}")
    for path in paths:
        print(f"  exists: {path}", flush=True)


def check_commands(top, scratch):
    with open(os.path.join(top, "README.md"), encoding="utf-8") as readme:
        text = sections(readme.read(), SECTIONS)
    shutil.rmtree(scratch, ignore_errors=True)
    clone = os.path.join(scratch, "clone")
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    copy_tree(top, clone)

    for command in shell_blocks(text["Set-up"]):
        if command == RUN_COMMAND:
            run_program_command(clone)
        elif command == TEST_COMMAND:
            check_script(clone, command)
        else:
            raise E2EError(f"the README's set-up names a command this check does not cover: {command!r}")

    for command in shell_blocks(text["Installing"]):
        if command.startswith("sudo "):
            # It would change this machine: the files it names must be there.
            check_paths_exist(clone, named_paths(command, ("build-release/",)), f"files that {command!r}")
        elif re.match(r"^bash scripts/[\w-]+\.sh$", command):
            check_script(clone, command)
        else:
            run_command(clone, home, command)

    both = text["Set-up"] + "\n" + text["Installing"]
    check_paths_exist(clone, named_paths(both, ("build-release/",)), "build-release/ paths")
    local = [path[2:] for path in named_paths(both, ("~/.local/",))]
    check_paths_exist(home, local, "~/.local paths (installed with --prefix ~/.local)")


def check_windows_paths(top, executable):
    with open(os.path.join(top, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    paths = named_paths(text, ("build-windows/",))
    check_paths_exist(top, paths, "build-windows/ paths")
    run = re.search(r"`wine (build-windows/\S+)`", text)
    if not run:
        raise E2EError("the README names no `wine build-windows/...` command that runs the program")
    named = os.path.join(top, run.group(1))
    if not os.path.exists(named) or not os.path.samefile(named, executable):
        raise E2EError(f"the README runs {run.group(1)}, but the program was built as {executable}")
    print(f"  wine {run.group(1)}: the program that was built", flush=True)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("commands", "windows-paths"):
        sys.exit(f"usage: {sys.argv[0]} commands TOP SCRATCH | windows-paths TOP EXE")
    mode, top, other = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    try:
        if mode == "commands":
            check_commands(top, other)
        else:
            check_windows_paths(top, other)
    except (E2EError, subprocess.TimeoutExpired) as error:
        print(f"FAILED: {error}", flush=True)
        sys.exit(1)
    print("README commands: passed", flush=True)


if __name__ == "__main__":
    main()
