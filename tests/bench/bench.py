#!/usr/bin/env python3
"""Runs the benchmarks of a Release build on a private X server with a window manager and prints one table.

The figures are printed with their targets; nothing here fails on a timing. Only a benchmark that could not
run at all (a crash, no output) ends with a non-zero status.

  bench.py --build <build dir> [--runs N] [--idle-seconds S] [--repetitions R]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from xsession import XSession

MIB = 1024  # /usr/bin/time reports KiB
NS_PER_MS = 1e6
PROBE_TIMEOUT_SECONDS = 60

TARGET_STARTUP_RATIO = 1.15
TARGET_EXTRA_MEMORY_MIB = 5.0
TARGET_COMMIT_US = 1000.0
TARGET_PARSE_NS = 100.0
TARGET_HUGE_BOX_MS = 500.0
TARGET_IDLE_WAKEUPS = 0


class XServer(XSession):
    """Xvfb with openbox and a private session bus, as on a desktop, so windows are mapped, placed and
    activated as there (the X session helper in tests/support); `env` is the probes' environment."""

    def __init__(self):
        super().__init__(window_manager="openbox", session_bus=True, screen=(1920, 1080))

    def _start(self):
        super()._start()
        self.env = {key: value for key, value in self.env.items() if not key.startswith("QT_")}
        self.env.update(QT_QPA_PLATFORM="xcb", QT_ENABLE_HIGHDPI_SCALING="0")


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
    """Runs the probes side by side, alternating which goes first; one warm-up round is not counted."""
    steps = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    names = list(programs)
    for round_number in range(runs + 1):
        order = names if round_number % 2 == 0 else list(reversed(names))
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--repetitions", type=int, default=9)
    args = parser.parse_args()

    bench = os.path.join(args.build, "tests", "bench")
    programs = {"program": os.path.join(bench, "startupprobe"), "bare window": os.path.join(bench, "barewindow")}

    with XServer() as x:
        steps, memory = startup_figures(programs, x.env, args.runs)
        idle = {name: idle_figures(path, x.env, args.idle_seconds) for name, path in programs.items()}
        medians, box, context = inprocess_figures(os.path.join(bench, "inprocess_bench"), x.env, args.repetitions)

    times = {name: [run["first-frame"] for run in runs] for name, runs in steps.items()}
    start = {name: statistics.median(values) for name, values in times.items()}
    peak = {name: statistics.median(values) / MIB for name, values in memory.items()}
    ratio = start["program"] / start["bare window"]
    extra = peak["program"] - peak["bare window"]
    commit_us = in_unit(medians["commitWithRepaint/real_time"], "us")
    parses = {name.split("/", 1)[1]: in_unit(value, "ns") for name, value in medians.items()
              if name.startswith("parseShortText/")}
    box_ms = in_unit(medians["hugeTextBoxOpen/iterations:5/manual_time"], "ms")
    paste_ms = in_unit(medians["hugeTextPaste/real_time"], "ms")
    repaint_ms = in_unit(medians["hugeTextCellRepaint/real_time"], "ms")
    idle_wakeups = idle["program"]["wakeups"]

    rows = [
        ("start-up to first painted frame",
         f"{start['program']:.1f} ms", f"{start['bare window']:.1f} ms", f"ratio {ratio:.3f}",
         f"ratio <= {TARGET_STARTUP_RATIO}", verdict(ratio <= TARGET_STARTUP_RATIO)),
        ("peak memory (RSS)",
         f"{peak['program']:.1f} MiB", f"{peak['bare window']:.1f} MiB", f"{extra:+.1f} MiB",
         f"<= bare + {TARGET_EXTRA_MEMORY_MIB:g} MiB", verdict(extra <= TARGET_EXTRA_MEMORY_MIB)),
        ("one commit + repaint of cell and square", f"{commit_us:.0f} us", "", "", f"<= {TARGET_COMMIT_US:g} us",
         verdict(commit_us <= TARGET_COMMIT_US)),
    ]
    for name, ns in parses.items():
        rows.append((f"parse of a short text ({name})", f"{ns:.1f} ns", "", "", f"<= {TARGET_PARSE_NS:g} ns",
                     verdict(ns <= TARGET_PARSE_NS)))
    rows += [
        ("1,000,000-character text: box opens", f"{box_ms:.0f} ms", "", "", f"<= {TARGET_HUGE_BOX_MS:g} ms",
         verdict(box_ms <= TARGET_HUGE_BOX_MS)),
        ("1,000,000-character text: box fits the screen",
         f"{int(box.get('box_width', 0))}x{int(box.get('box_height', 0))} in "
         f"{int(box.get('screen_width', 0))}x{int(box.get('screen_height', 0))}", "", "", "whole box on screen",
         verdict(box.get("box_fits_screen") == 1)),
        ("1,000,000-character text: paste into a cell", f"{paste_ms:.0f} ms", "", "", "(no target)", ""),
        ("1,000,000-character text: repaint the cell", f"{repaint_ms:.0f} ms", "", "", "(no target)", ""),
        (f"idle {args.idle_seconds:g} s: event-loop wake-ups", str(idle_wakeups), str(idle["bare window"]["wakeups"]),
         "", f"= {TARGET_IDLE_WAKEUPS}", verdict(idle_wakeups == TARGET_IDLE_WAKEUPS)),
        (f"idle {args.idle_seconds:g} s: timer events", str(idle["program"]["timer-events"]),
         str(idle["bare window"]["timer-events"]), "", f"= {TARGET_IDLE_WAKEUPS}",
         verdict(idle["program"]["timer-events"] == TARGET_IDLE_WAKEUPS)),
    ]

    header = ("measure", "program", "bare window", "difference", "target", "")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    line = "  ".join("-" * w for w in widths)
    print(f"Release build, Xvfb 1920x1080 + openbox; start-up and memory: medians of {args.runs} runs of each, "
          f"alternating; in-process: medians of {args.repetitions} repetitions "
          f"({context.get('num_cpus', '?')} CPUs)")
    print(line)
    print("  ".join(str(cell).ljust(w) for cell, w in zip(header, widths)))
    print(line)
    for row in rows:
        print("  ".join(str(cell).ljust(w) for cell, w in zip(row, widths)))
    print(line)
    print("start-up runs (ms): program " + " ".join(f"{v:.0f}" for v in times["program"])
          + "; bare " + " ".join(f"{v:.0f}" for v in times["bare window"]))
    for name in programs:
        print(f"start-up steps of the {name} (median ms from launch): "
              + ", ".join(f"{step} {ms:.1f}" for step, ms in step_medians(steps[name]).items()))
    for name in programs:
        receivers = ", ".join(idle[name]["receivers"]) or "none"
        print(f"idle timer events of the {name} by receiver: {receivers}; all events: {idle[name]['events']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
