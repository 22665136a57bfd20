#!/usr/bin/env python3
"""Whole-process start-up of the app beside a bare Qt window that paints one Hangul label.

Runs the real binary with --exit-after-first-frame (it ends once the home page has painted its first
room tile) and the bare window (it ends after its first frame) alternately, several times each, and
prints the median of each start-up stage in milliseconds since the launch, and the ratio.

  bench/startup_bench.py [--build DIR] [--runs N] [--items N] [--platform offscreen|xcb]

--items fills one room of the profile with that many items before the runs (a store that has grown).
With --platform xcb the runs go through xvfb-run.
"""
import argparse
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

STAGES_APP = ["main", "application", "services", "window-shown", "first-frame", "room-list-painted"]
STAGES_BARE = ["main", "application", "window-shown", "room-list-painted"]


def run_once(argv, env):
    env = dict(env)
    start = time.monotonic_ns()
    env["MIREL_STARTUP_T0_NS"] = str(start)
    proc = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    total = (time.monotonic_ns() - start) / 1e6
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} ended with {proc.returncode}:\n{proc.stderr.decode(errors='replace')}")
    stages = {}
    for line in proc.stderr.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "startup-stage":
            stages[parts[1]] = int(parts[2])
    stages["exit"] = total
    return stages


def fill(profile, items):
    db = sqlite3.connect(os.path.join(profile, "mirel_vault.sqlite"))
    room = db.execute("SELECT id FROM memo_rooms ORDER BY id LIMIT 1").fetchone()[0]
    base = int(time.time()) - items
    db.executemany(
        "INSERT INTO memo_items (room_id, content, type, created_at) VALUES (?, ?, 'text', ?)",
        ((room, f"memo item number {i}", base + i) for i in range(items)),
    )
    db.commit()
    db.close()


def median_table(runs, stages):
    return {s: statistics.median(r[s] for r in runs) for s in stages + ["exit"] if all(s in r for r in runs)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--items", type=int, default=0)
    parser.add_argument("--platform", default="offscreen", choices=["offscreen", "xcb"])
    args = parser.parse_args()

    app = os.path.join(args.build, "src", "mirelmemo")
    bare = os.path.join(args.build, "bench", "bench_bare_window")
    for binary in (app, bare):
        if not os.access(binary, os.X_OK):
            sys.exit(f"missing {binary}: build the targets mirelmemo and bench_bare_window first")

    prefix = []
    env = dict(os.environ)
    if args.platform == "offscreen":
        env["QT_QPA_PLATFORM"] = "offscreen"
    else:
        prefix = ["xvfb-run", "-a"]
        env.pop("QT_QPA_PLATFORM", None)

    with tempfile.TemporaryDirectory() as profile:
        app_argv = prefix + [app, "--data-dir", profile, "--exit-after-first-frame"]
        # The first start creates the store and seeds the default rooms; it is not counted.
        run_once(app_argv, env)
        if args.items:
            fill(profile, args.items)
            run_once(app_argv, env)
        app_runs, bare_runs = [], []
        for _ in range(args.runs):
            app_runs.append(run_once(app_argv, env))
            bare_runs.append(run_once(prefix + [bare], env))

    a = median_table(app_runs, STAGES_APP)
    b = median_table(bare_runs, STAGES_BARE)
    print(f"start-up, median of {args.runs} runs, platform {args.platform}, extra items {args.items}")
    print(f"  {'stage (ms since launch)':<28}{'app':>10}{'bare window':>14}")
    for s in STAGES_APP + ["exit"]:
        print(f"  {s:<28}{a.get(s, float('nan')):>10.1f}{b.get(s, float('nan')) if s in b else float('nan'):>14.1f}")
    ratio = a["room-list-painted"] / max(b["room-list-painted"], 1)
    print(f"  first painted room list / bare window's first frame: {ratio:.2f}x")
    print(f"  whole process (launch to exit): {a['exit'] / b['exit']:.2f}x")


if __name__ == "__main__":
    main()
