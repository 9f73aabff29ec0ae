#!/usr/bin/env python3
"""Runs every benchmark program of a build (BUILD/bench/bench_*) and prints one table: the figures the
game's performance goals name, each beside its goal and a verdict, then every other benchmark's time.
Benchmarks only print: the exit code is 0 whatever the figures, unless a program cannot run at all.

    tools/bench_table.py [BUILD]        (default: build)
"""
import glob
import json
import os
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
results = {}  # benchmark name -> its JSON entry
failed = []
for program in sorted(glob.glob(os.path.join(build, "bench", "bench_*"))):
    if not os.access(program, os.X_OK) or os.path.isdir(program):
        continue
    name = os.path.basename(program)
    print(f"bench: running {name} ...", file=sys.stderr, flush=True)
    run = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True)
    if run.returncode != 0:
        failed.append(name)
        print(run.stderr[-2000:], file=sys.stderr)
        continue
    try:
        # Some programs print a summary of their own after the JSON document.
        doc, _ = json.JSONDecoder().raw_decode(run.stdout[run.stdout.index("{"):])
    except ValueError:
        failed.append(name)
        continue
    for entry in doc.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        results[(name, entry["name"])] = entry


def find(bench, prefix):
    for (program, name), entry in results.items():
        if program == bench and name.startswith(prefix):
            return entry
    return None


def in_us(entry):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def counter(entry, key):
    return entry.get(key) if entry else None


rows = []  # (what, figure, goal, verdict)


def row(what, value, unit, goal_text, ok):
    figure = "n/a" if value is None else f"{value:,.1f} {unit}"
    verdict = "n/a" if value is None else ("ok" if ok(value) else "MISSED")
    rows.append((what, figure, goal_text, verdict))


auto = find("bench_autoplay_run", "BM_AutoplayTenMinutes")
floor = find("bench_autoplay_run", "BM_StartupFloor")
floor_ms = in_us(floor) / 1e3 if floor else None
startup = counter(auto, "startup_ms")
row("start-up to first frame (headless)", startup, "ms",
    f"<= 1.5 x floor ({floor_ms:.1f} ms: reading every asset file)" if floor_ms else "<= 1.5 x floor",
    lambda v: floor_ms is not None and v <= 1.5 * floor_ms)
for stat in ("p50", "p99", "max"):
    row(f"autoplay 10 min: update {stat}", counter(auto, f"update_{stat}_us"), "us",
        "p99 <= 167 us" if stat == "p99" else "-", (lambda v: v <= 167) if stat == "p99" else (lambda v: True))
for stat in ("p50", "p99", "max"):
    row(f"autoplay 10 min: update + draw {stat}", counter(auto, f"frame_{stat}_us"), "us",
        "p99 <= 4,200 us" if stat == "p99" else "-", (lambda v: v <= 4200) if stat == "p99" else (lambda v: True))
row("allocations per frame (steady state)", counter(auto, "allocs_per_frame"), "", "0", lambda v: v < 0.5)
row("peak RSS", counter(auto, "peak_rss_MB"), "MB", "<= 64 MB", lambda v: v <= 64)
stretch = find("bench_stretch_generate", "BM_GenerateOneStretch")
row("stretch generation", in_us(stretch) if stretch else None, "us", "< 200 us", lambda v: v < 200)
maps = find("bench_map_parse", "BM_LoadAllShippedMaps")
row("map parsing: every shipped map", in_us(maps) / 1e3 if maps else None, "ms", "< 20 ms", lambda v: v < 20)
kv = find("bench_kv_write", "BM_SetInteger")
kv_p99 = None
if kv:
    for key, value in kv.items():
        if "p99" in key and isinstance(value, (int, float)):
            kv_p99 = value
            break
row("key-value write (setInteger) mean", in_us(kv) if kv else None, "us", "-", lambda v: True)
if kv_p99 is not None:
    row("key-value write (setInteger) p99", kv_p99, "us", "< 200 us", lambda v: v < 200)

width = [max(len(r[i]) for r in rows + [("goal row", "figure", "goal", "verdict")]) for i in range(4)]
line = lambda r: "  ".join(c.ljust(width[i]) for i, c in enumerate(r))
print(line(("goal row", "figure", "goal", "verdict")))
print(line(tuple("-" * w for w in width)))
for r in rows:
    print(line(r))
print()
print("every benchmark (real time per iteration):")
for (program, name), entry in sorted(results.items()):
    print(f"  {program:24} {name:60} {in_us(entry):12,.2f} us")
if failed:
    print("\nbench: could not run: " + ", ".join(failed))
    sys.exit(1)
