#!/usr/bin/env python3
"""run-bench.py <build dir> [--min-time S] [--filter REGEX]

Runs every benchmark program of <build dir>/bench briefly, each under a
private Xvfb (xvfb-run, Mesa's software OpenGL, SDL's dummy audio, the
stand-in dialog program first on PATH), and prints one line a benchmark:
its figure beside its goal from tools/bench_goals.tsv, and whether the
figure is within the goal. The figures of a brief run on a shared machine
are rough: this says where each benchmark stands, it does not judge it, so
a figure over its goal does not fail the run. A benchmark without a goal in
the table, a goal for no benchmark, or a program that fails does.

Google Benchmark programs write JSON; bench_draw (not one) prints
"scene=... ms_per_frame=..." lines, and tools/bench-draw-love.sh its share
of LOVE's time where LOVE is installed.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def goals():
    """(program, benchmark) -> (figure, goal, unit, kind) from the table."""
    out = {}
    with open(os.path.join(TOP, "tools", "bench_goals.tsv")) as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) < 5:
                sys.exit("bench_goals.tsv:%d: wants program, benchmark, figure, goal, unit" % n)
            program, bench, figure, goal, unit = cells[:5]
            out[(program, bench)] = (figure, float(goal), unit)
    return out


def environment(scratch):
    env = dict(os.environ)
    env.update(XDG_DATA_HOME=os.path.join(scratch, "data"), LIBGL_ALWAYS_SOFTWARE="1",
               SDL_AUDIODRIVER="dummy", WUVOLO_FAKE_DIALOG_LOG=os.path.join(scratch, "dialogs"),
               PATH=os.path.join(TOP, "tests", "fakebin") + os.pathsep + env.get("PATH", ""))
    os.makedirs(env["XDG_DATA_HOME"], exist_ok=True)
    return env


def xvfb(command, env, timeout):
    return subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + command, env=env,
                          capture_output=True, text=True, timeout=timeout)


def google(path, min_time, pattern, env, scratch):
    """name -> the run's JSON record."""
    out = os.path.join(scratch, os.path.basename(path) + ".json")
    args = [path, "--benchmark_min_time=%g" % min_time, "--benchmark_out=" + out,
            "--benchmark_out_format=json"]
    if pattern:
        args.append("--benchmark_filter=" + pattern)
    done = xvfb(args, env, 900)
    if done.returncode != 0:
        raise RuntimeError("exit status %d: %s" % (done.returncode, done.stderr[-400:]))
    # A filter that matches none of the program's benchmarks leaves no file.
    if not os.path.exists(out) or os.path.getsize(out) == 0:
        return {}
    with open(out) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]
                if b.get("run_type", "iteration") == "iteration"}


def lines(text):
    """The key=value records of bench_draw and bench-draw-love.sh."""
    return [dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
            for line in text.splitlines() if "=" in line]


def draw(build, env):
    """bench_draw's figures, and LOVE's share where LOVE is installed."""
    found = {}
    done = xvfb([os.path.join(build, "bench", "bench_draw")], env, 300)
    if done.returncode != 0:
        raise RuntimeError("exit status %d" % done.returncode)
    for r in lines(done.stdout):
        if "scene" in r:
            found["%s/N=%s" % (r["scene"], r["N"])] = {"ms_per_frame": float(r["ms_per_frame"])}
    love = subprocess.run(["bash", os.path.join(TOP, "tools", "bench-draw-love.sh"), build, "2000"],
                          env=env, capture_output=True, text=True, timeout=300)
    for line in love.stdout.splitlines()[1:]:
        cells = line.split()
        if len(cells) >= 5:
            found.setdefault("%s/N=%s" % (cells[0], cells[1]), {})["share_of_love"] = float(cells[4])
    return found


def figure_of(record, figure, unit):
    """The figure in the goal's unit."""
    if figure in ("real_time", "cpu_time"):
        seconds = record[figure] * UNITS[record.get("time_unit", "ns")]
        return seconds / UNITS[unit]
    return float(record[figure])


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build = os.path.abspath(args.pop(0))
    min_time, pattern = 0.01, None
    while args:
        flag = args.pop(0)
        if flag == "--min-time":
            min_time = float(args.pop(0))
        elif flag == "--filter":
            pattern = args.pop(0)
        else:
            sys.exit(__doc__)
    table = goals()
    bench = os.path.join(build, "bench")
    programs = sorted(p for p in os.listdir(bench)
                      if p.startswith("bench_") and os.access(os.path.join(bench, p), os.X_OK))
    seen, failed, rows = set(), [], []
    with tempfile.TemporaryDirectory() as scratch:
        env = environment(scratch)
        for program in programs:
            try:
                if program == "bench_draw":
                    records = draw(build, env)
                else:
                    records = google(os.path.join(bench, program), min_time, pattern, env, scratch)
            except (RuntimeError, subprocess.TimeoutExpired, OSError, ValueError) as e:
                failed.append("%s: %s" % (program, e))
                continue
            for name, record in sorted(records.items()):
                key = (program, name)
                base = (program, re.sub(r"/.*", "", name))
                goal = table.get(key) or table.get(base)
                seen.add(key if key in table else base)
                if goal is None:
                    failed.append("%s %s: no goal in tools/bench_goals.tsv" % key)
                    continue
                figure, limit, unit = goal
                if figure not in record and figure not in ("real_time", "cpu_time"):
                    rows.append((program, name, figure, None, limit, unit))
                    continue
                rows.append((program, name, figure, figure_of(record, figure, unit), limit, unit))
    print("%-26s %-52s %-16s %12s %12s %s" % ("program", "benchmark", "figure", "measured",
                                               "goal", ""))
    for program, name, figure, value, limit, unit in rows:
        where = "-" if value is None else ("within" if value <= limit else "OVER")
        print("%-26s %-52s %-16s %12s %12s %s" % (
            program, name[:52], figure, "-" if value is None else "%.4g %s" % (value, unit),
            "%.4g %s" % (limit, unit), where))
    if pattern is None:
        for key in sorted(set(table) - seen):
            if key[0] in programs:
                failed.append("%s %s: a goal for no benchmark" % key)
    over = sum(1 for r in rows if r[3] is not None and r[3] > r[4])
    print("%d benchmarks, %d within their goal, %d over it" % (len(rows), len(rows) - over, over))
    for f in failed:
        print("run-bench: " + f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
