#!/usr/bin/env python3
"""Runs the benchmarks of a Release build on a private X server with a window manager and prints one table.

The figures are printed with their targets; nothing here fails on a timing. Only a benchmark that could not
run at all (a crash, no output) ends with a non-zero status.

  bench.py --build <build dir> [--runs N] [--scaled-runs N] [--activation-pairs P] [--idle-seconds S]
           [--repetitions R]

Start-up is measured against two yardsticks built in code: a bare window with one line edit, and the floor
of the program's design, a window with 100 line edits with palettes and 100 plain widgets. The start-up
figures are medians of alternating runs, each ratio to the bare window with a bootstrap 95% interval over
the paired rounds. On a desktop at 200 % (Xft.dpi 192, a screen of its own) the program and the bare window
start again in rounds of their own.
"""

import argparse
import itertools
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from xsession import XSession, parse_scale

MIB = 1024  # /usr/bin/time reports KiB
NS_PER_MS = 1e6
PROBE_TIMEOUT_SECONDS = 60
BOOTSTRAP_RESAMPLES = 10000
BOOTSTRAP_SEED = 12345
CONFIDENCE = 0.95

TARGET_STARTUP_RATIO = 1.25
GOAL_STARTUP_RATIO = 1.15
TARGET_EXTRA_MEMORY_MIB = 3.0
TARGET_REPAINTS_PER_CHANGE = 2
EDIT_AREA_PIXELS = 50 * 50  # one cell of the program, one line edit of the yardsticks
TARGET_COMMIT_US = 1000.0
TARGET_PARSE_NS = 100.0
TARGET_HUGE_BOX_MS = 500.0
TARGET_IDLE_WAKEUPS = 0
# The web build beside a bare Qt-for-WebAssembly window: load time and the bytes sent (brotli).
TARGET_WEB_LOAD_RATIO = 1.10
TARGET_WEB_BYTES = 3_000_000
# The scaled desktop the start-up is measured on as well: 200 %, as GNOME, KDE and Xfce announce it.
SCALED_DESKTOP = "Xft.dpi:192"


class XServer(XSession):
    """Xvfb with openbox and a private session bus, as on a desktop, so windows are mapped, placed and
    activated as there (the X session helper in tests/support); `env` is the probes' environment, with Qt's
    own defaults. `scale`: the desktop's scale (VZ_TEST_SCALE's form), 100 % when empty; the screen is
    1920 × 1080 logical pixels."""

    def __init__(self, scale=""):
        desktop = parse_scale(scale)
        super().__init__(window_manager="openbox", session_bus=True, scale=desktop,
                         screen=(round(1920 * desktop.factor), round(1080 * desktop.factor)))

    def _start(self):
        super()._start()
        self.env = {key: value for key, value in self.env.items()
                    if not key.startswith("QT_") or key in self.scale.environment}
        self.env.update(QT_QPA_PLATFORM="xcb")


def run_probe(executable, env, extra=()):
    """Start-up to the first painted frame (ms) and peak RSS (KiB) of one run, with its printed lines."""
    with tempfile.NamedTemporaryFile(mode="r") as rss_file:
        started = time.monotonic_ns()  # CLOCK_MONOTONIC, as the probe's clock
        result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file.name, executable, *extra],
                                env=env, capture_output=True, text=True, timeout=PROBE_TIMEOUT_SECONDS)
        if result.returncode != 0:
            raise RuntimeError(f"{executable} ended with {result.returncode}: {result.stderr[-2000:]}")
        peak_kib = int(rss_file.read().split()[-1])
    steps = {}
    for line in result.stdout.splitlines():
        fields = line.split()
        if fields[0] == "mark-ns":
            steps[fields[1]] = (int(fields[2]) - started) / NS_PER_MS
        elif fields[0] == "first-frame-ns":
            steps["first-frame"] = (int(fields[1]) - started) / NS_PER_MS
    return steps, peak_kib, result.stdout


def startup_figures(programs, env, runs):
    """Runs the probes side by side in rounds, each round in the next of all their orders, so every probe
    goes first, between and last equally often; one warm-up round is not counted. Round i of every probe
    forms a pair with round i of the others."""
    steps = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    orders = list(itertools.permutations(programs))
    for round_number in range(runs + 1):
        order = orders[round_number % len(orders)]
        for name in order:
            marks, kib, _ = run_probe(programs[name], env)
            if round_number > 0:
                steps[name].append(marks)
                memory[name].append(kib)
    return steps, memory


def step_medians(runs):
    """The median time from launch to each step of start-up, in the order the steps happen."""
    names = sorted(runs[0], key=lambda step: statistics.median(run[step] for run in runs))
    return {step: statistics.median(run[step] for run in runs) for step in names}


def paired_ratio(numerator, denominator):
    """The ratio of the medians, with a percentile bootstrap interval that resamples whole rounds."""
    assert len(numerator) == len(denominator)
    generator = random.Random(BOOTSTRAP_SEED)
    rounds = range(len(numerator))
    ratios = []
    for _ in range(BOOTSTRAP_RESAMPLES):
        picked = generator.choices(rounds, k=len(numerator))
        ratios.append(statistics.median(numerator[i] for i in picked)
                      / statistics.median(denominator[i] for i in picked))
    ratios.sort()
    tail = (1 - CONFIDENCE) / 2
    low = ratios[int(tail * BOOTSTRAP_RESAMPLES)]
    high = ratios[min(int((1 - tail) * BOOTSTRAP_RESAMPLES), BOOTSTRAP_RESAMPLES - 1)]
    return statistics.median(numerator) / statistics.median(denominator), low, high


def activation_figures(executable, env, pairs):
    """Paint events per activation change and the time of each deactivate/reactivate pair, or None."""
    _, _, output = run_probe(executable, env, ("--activations", str(pairs)))
    figures = {"pair-ms": []}
    for line in output.splitlines():
        key, _, value = line.partition(" ")
        if key == "activation-pair-ns":
            figures["pair-ms"].append(int(value) / NS_PER_MS)
        elif key in ("activation-pairs", "activation-paints", "activation-edit-paints", "activation-whole-edits",
                     "activation-edit-pixels"):
            figures[key[len("activation-"):]] = int(value)
        elif key == "activation-timeout":
            print(f"{os.path.basename(executable)}: activation {line}", file=sys.stderr)
            return None
    if not figures.get("pairs"):
        return None
    return figures


def idle_figures(executable, env, seconds):
    _, _, output = run_probe(executable, env, ("--idle", str(seconds)))
    figures = {"receivers": []}
    for line in output.splitlines():
        key, _, value = line.partition(" ")
        if key == "idle-timer-receiver":
            figures["receivers"].append(value)
        elif key.startswith("idle-"):
            figures[key[len("idle-"):]] = int(value)
    return figures


def inprocess_figures(executable, env, repetitions):
    result = subprocess.run([executable, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
                             "--benchmark_report_aggregates_only=true"],
                            env=env, capture_output=True, text=True, timeout=30 * 60)
    if result.returncode != 0:
        raise RuntimeError(f"{executable} ended with {result.returncode}: {result.stderr[-2000:]}")
    data = json.loads(result.stdout)
    medians = {}
    box = {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            raise RuntimeError(f"{entry['name']}: {entry.get('error_message')}")
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = (entry["real_time"], entry["time_unit"])
        if entry.get("aggregate_name") == "mean" and "box_fits_screen" in entry:
            box = entry  # the mean over the repetitions: 1 only if the box fitted every time
    return medians, box, data.get("context", {})


def in_unit(figure, unit):
    value, given = figure
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    return value * scale[given] / scale[unit]


def verdict(met):
    return "met" if met else "NOT met"


def web_rows(web, columns, compared_columns):
    """Rows of the table for the web figures of tests/web/bench_load.js: for each variant of the page, the
    program in the first column and the bare window built alike in the second, with the ratio of the two in
    the first ratio column."""
    others = [""] * (columns - 2)
    rest = [""] * (compared_columns - 1)
    rows = []
    for variant, figures in web.items():
        label = "web page" if len(web) == 1 else f"web page, {variant}"
        load = {name: figures[name]["firstPicture"] for name in ("program", "bare")}
        sent = {name: statistics.median(figures[name]["bytes"]) for name in ("program", "bare")}
        load_ratio = paired_ratio(load["program"], load["bare"])
        extra_bytes = sent["program"] - sent["bare"]
        idle = {name: [value for value in figures[name].get("idle", []) if value is not None]
                for name in ("program", "bare")}
        rows += [
            [f"{label}: navigation to first picture"]
            + [f"{statistics.median(load[name]):.0f} ms ({min(load[name])} - {max(load[name])})"
               for name in ("program", "bare")] + others
            + ["{:.3f} [{:.3f}, {:.3f}]".format(*load_ratio)] + rest
            + [f"ratio <= {TARGET_WEB_LOAD_RATIO}", verdict(load_ratio[0] <= TARGET_WEB_LOAD_RATIO)],
            [f"{label}: bytes sent with brotli"] + [f"{sent[name] / 1e6:.2f} MB" for name in ("program", "bare")]
            + others + [f"{extra_bytes / 1e6:+.2f} MB"] + rest
            + [f"<= {TARGET_WEB_BYTES / 1e6:g} MB", verdict(sent["program"] <= TARGET_WEB_BYTES)],
        ]
        if all(idle.values()):
            # The browser's task time while the page idles after its first picture: the text cursor's blink.
            rows.append([f"{label}: idle after first picture, browser's tasks"]
                        + [f"{statistics.median(idle[name]):.1f} ms/s" for name in ("program", "bare")]
                        + others + [""] + rest + ["(no target)", ""])
        ready = {name: figures[name].get("instantiated") or [] for name in ("program", "bare")}
        if all(ready[name] and None not in ready[name] for name in ready):
            # Where each load splits: the .wasm downloaded, compiled and instantiated; then the program's run.
            after = {name: [shown - split for shown, split in zip(load[name], ready[name])] for name in ready}
            for what, parts in ((".wasm compiled and instantiated", ready), ("from there to first picture", after)):
                medians = {name: statistics.median(parts[name]) for name in parts}
                rows.append([f"{label}: {what}"] + [f"{medians[name]:.0f} ms" for name in ("program", "bare")]
                            + others + [f"{medians['program'] / medians['bare']:.3f}"] + rest + ["(no target)", ""])
        if "wasm" in figures["program"]:
            rows.append([f"{label}: .wasm as built / gzip -9 / brotli -q 11"]
                        + ["{raw:,} / {gzip:,} / {brotli:,} B".format(**figures[name]["wasm"])
                           for name in ("program", "bare")] + others + [""] + rest + ["(no target)", ""])
    return rows


def web_runs(web):
    """The lines under the table that list every load of every web page."""
    return [f"web page, {variant}, {name}: first picture (ms from navigation, headless Chromium): "
            + " ".join(str(v) for v in figures[name]["firstPicture"])
            for variant, figures in web.items() for name in ("program", "bare")]


def print_table(title, columns, compared, rows, notes):
    header = ["measure"] + columns + [f"{name} / bare" for name in compared] + ["target", ""]
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    line = "  ".join("-" * w for w in widths)
    print(title)
    print(line)
    print("  ".join(str(cell).ljust(w) for cell, w in zip(header, widths)))
    print(line)
    for row in rows:
        print("  ".join(str(cell).ljust(w) for cell, w in zip(row, widths)))
    print(line)
    for note in notes:
        print(note)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", help="the Release build of the desktop benchmarks (not with --web-only)")
    parser.add_argument("--runs", type=int, default=31)
    parser.add_argument("--scaled-runs", type=int,
                        help=f"rounds of the program and the bare window at {SCALED_DESKTOP} "
                             "(default: --runs; 0: none)")
    parser.add_argument("--activation-pairs", type=int, default=20)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--baseline", metavar="BUILD",
                        help="another build of the program, run in the same rounds as a fourth column")
    parser.add_argument("--web-figures", metavar="JSON",
                        help="the web page's load figures from tests/web/bench_load.js, as rows of the table")
    parser.add_argument("--startup-only", action="store_true",
                        help="only start-up, memory and activation; no idling and no in-process figures")
    parser.add_argument("--web-only", action="store_true", help="only the web figures, no desktop benchmark")
    args = parser.parse_args()
    if args.web_only:
        if not args.web_figures:
            parser.error("--web-only needs --web-figures")
        with open(args.web_figures, encoding="utf-8") as figures:
            web = json.load(figures)
        rounds = len(next(iter(web.values()))["program"]["firstPicture"])
        print_table(f"Web pages in headless Chromium: medians (and ranges) of {rounds} rounds through every page "
                    f"in turn, ratios with a bootstrap {CONFIDENCE:.0%} interval over the paired rounds",
                    ["program", "bare window"], ["program"], web_rows(web, 2, 1), web_runs(web))
        return 0
    if not args.build:
        parser.error("--build is needed")

    bench = os.path.join(args.build, "tests", "bench")
    programs = {"program": os.path.join(bench, "startupprobe"), "bare window": os.path.join(bench, "barewindow"),
                "floor": os.path.join(bench, "floorwindow")}
    if args.baseline:
        programs["baseline"] = os.path.join(args.baseline, "tests", "bench", "startupprobe")
    compared = [name for name in programs if name != "bare window"]

    scaled_runs = args.runs if args.scaled_runs is None else args.scaled_runs
    scaled_times = None
    if scaled_runs > 0:
        with XServer(SCALED_DESKTOP) as x:
            pair = {name: programs[name] for name in ("program", "bare window")}
            scaled_steps, _ = startup_figures(pair, x.env, scaled_runs)
        scaled_times = {name: [run["first-frame"] for run in runs] for name, runs in scaled_steps.items()}

    with XServer() as x:
        steps, memory = startup_figures(programs, x.env, args.runs)
        activation = {name: activation_figures(path, x.env, args.activation_pairs) for name, path in programs.items()}
        if not args.startup_only:
            idle = {name: idle_figures(path, x.env, args.idle_seconds) for name, path in programs.items()
                    if name != "baseline"}
            medians, box, context = inprocess_figures(os.path.join(bench, "inprocess_bench"), x.env,
                                                      args.repetitions)

    times = {name: [run["first-frame"] for run in runs] for name, runs in steps.items()}
    start = {name: statistics.median(values) for name, values in times.items()}
    peak = {name: statistics.median(values) / MIB for name, values in memory.items()}
    ratios = {name: paired_ratio(times[name], times["bare window"]) for name in compared}
    extra = {name: peak[name] - peak["bare window"] for name in compared}

    def per_change(name, key):
        figures = activation[name]
        return figures[key] / (2 * figures["pairs"]) if figures else None

    def activation_cells(key, form):
        return [form(per_change(name, key)) if activation[name] else "(not measured)" for name in programs]

    blank = [""] * len(compared)
    rows = [
        ["start-up to first painted frame"] + [f"{start[name]:.1f} ms" for name in programs]
        + ["{:.3f} [{:.3f}, {:.3f}]".format(*ratios[name]) for name in compared]
        + [f"ratio <= {TARGET_STARTUP_RATIO} (goal {GOAL_STARTUP_RATIO})",
           verdict(ratios["program"][0] <= TARGET_STARTUP_RATIO)],
    ]
    if scaled_times:
        scaled_ratio = paired_ratio(scaled_times["program"], scaled_times["bare window"])
        rows.append([f"start-up at 200 % ({SCALED_DESKTOP.replace(':', ' ')})"]
                    + [f"{statistics.median(scaled_times[name]):.1f} ms" if name in scaled_times else ""
                       for name in programs]
                    + ["{:.3f} [{:.3f}, {:.3f}]".format(*scaled_ratio)] + blank[1:] + ["(no target)", ""])
    rows += [
        ["peak memory (RSS)"] + [f"{peak[name]:.1f} MiB" for name in programs]
        + [f"{extra[name]:+.1f} MiB" for name in compared]
        + [f"<= bare + {TARGET_EXTRA_MEMORY_MIB:g} MiB", verdict(extra["program"] <= TARGET_EXTRA_MEMORY_MIB)],
        ["activation change: line edits repainted whole"] + activation_cells("whole-edits", "{:.1f}".format) + blank
        + [f"<= {TARGET_REPAINTS_PER_CHANGE}",
           verdict(activation["program"] is not None
                   and per_change("program", "whole-edits") <= TARGET_REPAINTS_PER_CHANGE)],
        ["activation change: paint events, all widgets"] + activation_cells("paints", "{:.1f}".format) + blank
        + ["(no target)", ""],
        ["activation change: line edit area painted"]
        + activation_cells("edit-pixels", lambda pixels: f"{pixels / EDIT_AREA_PIXELS:.2f} edits") + blank
        + ["(no target)", ""],
        ["deactivate + reactivate (window manager included)"]
        + [f"{statistics.median(activation[name]['pair-ms']):.2f} ms" if activation[name] else "(not measured)"
           for name in programs] + blank + ["(no target)", ""],
    ]
    if not args.startup_only:
        empty = [""] * (len(programs) - 1) + blank
        commit_us = in_unit(medians["commitWithRepaint/real_time"], "us")
        parses = {name.split("/", 1)[1]: in_unit(value, "ns") for name, value in medians.items()
                  if name.startswith("parseShortText/")}
        box_ms = in_unit(medians["hugeTextBoxOpen/iterations:5/manual_time"], "ms")
        paste_ms = in_unit(medians["hugeTextPaste/real_time"], "ms")
        repaint_ms = in_unit(medians["hugeTextCellRepaint/real_time"], "ms")
        rows.append(["one commit + repaint of cell and square", f"{commit_us:.0f} us"] + empty
                    + [f"<= {TARGET_COMMIT_US:g} us", verdict(commit_us <= TARGET_COMMIT_US)])
        for name, ns in parses.items():
            rows.append([f"parse of a short text ({name})", f"{ns:.1f} ns"] + empty
                        + [f"<= {TARGET_PARSE_NS:g} ns", verdict(ns <= TARGET_PARSE_NS)])
        rows += [
            ["1,000,000-character text: box opens", f"{box_ms:.0f} ms"] + empty
            + [f"<= {TARGET_HUGE_BOX_MS:g} ms", verdict(box_ms <= TARGET_HUGE_BOX_MS)],
            ["1,000,000-character text: box fits the screen",
             f"{int(box.get('box_width', 0))}x{int(box.get('box_height', 0))} in "
             f"{int(box.get('screen_width', 0))}x{int(box.get('screen_height', 0))}"] + empty
            + ["whole box on screen", verdict(box.get("box_fits_screen") == 1)],
            ["1,000,000-character text: paste into a cell", f"{paste_ms:.0f} ms"] + empty + ["(no target)", ""],
            ["1,000,000-character text: repaint the cell", f"{repaint_ms:.0f} ms"] + empty + ["(no target)", ""],
        ]
        for key, label in (("wakeups", "event-loop wake-ups"), ("timer-events", "timer events")):
            rows.append([f"idle {args.idle_seconds:g} s: {label}"]
                        + [str(idle[name][key]) if name in idle else "" for name in programs] + blank
                        + [f"= {TARGET_IDLE_WAKEUPS}", verdict(idle["program"][key] == TARGET_IDLE_WAKEUPS)])

    web = {}
    if args.web_figures:
        with open(args.web_figures, encoding="utf-8") as figures:
            web = json.load(figures)
        rows += web_rows(web, len(programs), len(compared))

    cpus = "?" if args.startup_only else context.get("num_cpus", "?")
    title = (f"Release build, Xvfb 1920x1080 + openbox (at 200 %: 3840x2160, {scaled_runs} rounds of their own); "
             f"start-up and memory: medians of {args.runs} rounds, "
             f"each in the next order of the probes; ratios with a bootstrap {CONFIDENCE:.0%} interval over the "
             f"paired rounds; activation: {args.activation_pairs} deactivate/reactivate pairs"
             + ("" if args.startup_only else f"; in-process: medians of {args.repetitions} repetitions")
             + f" ({cpus} CPUs)")
    if args.baseline:
        title += f"\nbaseline: {programs['baseline']}"
    print_table(title, list(programs), compared, rows, web_runs(web))
    for name in programs:
        print(f"start-up runs of the {name} (ms): " + " ".join(f"{v:.0f}" for v in times[name]))
    for name, values in (scaled_times or {}).items():
        print(f"start-up runs of the {name} at 200 % (ms): " + " ".join(f"{v:.0f}" for v in values))
    for name in programs:
        print(f"start-up steps of the {name} (median ms from launch): "
              + ", ".join(f"{step} {ms:.1f}" for step, ms in step_medians(steps[name]).items()))
    if not args.startup_only:
        for name in idle:
            receivers = ", ".join(idle[name]["receivers"]) or "none"
            print(f"idle timer events of the {name} by receiver: {receivers}; all events: {idle[name]['events']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
