#!/usr/bin/env python3
"""Playability report: the autoplay plays SEEDS runs on every planet of the shipped content (one run
per seed, giving up at the first death) and the report gives, per planet, the median and spread of
the distance, the stars per run, and the map stretches where runs ended most often; a map where far
more runs end than on the others is flagged.

    tools/playtest.py [--build BUILD] [--seeds N] [--out FILE.md]
"""
import argparse
import collections
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("--build", default="build")
parser.add_argument("--seeds", type=int, default=20)
parser.add_argument("--out", default="")
args = parser.parse_args()

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
game = os.path.join(args.build, "zigwalk")
with open(os.path.join(root, "assets", "json", "planet.json")) as f:
    planets = sorted(int(m.group(1)) for k in json.load(f) if (m := re.fullmatch(r"planet_0*(\d+)", k)))


def play(planet, seed):
    with tempfile.TemporaryDirectory(prefix="zw-playtest-") as data:
        run = subprocess.run([game, "--headless", "--autoplay", "--seed", str(seed), "--planet", str(planet),
                              "--data-dir", data], capture_output=True, text=True, timeout=600)
    lines = [l for l in run.stdout.splitlines() if l.startswith("{")]
    if run.returncode != 0 or not lines:
        print(f"playtest: planet {planet} seed {seed} failed (exit {run.returncode})", file=sys.stderr)
        return None
    return json.loads(lines[-1])


def spread(values):
    values = sorted(values)
    if not values:
        return "n/a"
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return f"{statistics.median(values):.0f} (min {values[0]}, quartiles {q[0]:.0f}-{q[2]:.0f}, max {values[-1]})"


out = []
out.append("| planet | runs | distance m: median (spread) | stars per run: median (spread) | lines per run | "
           "runs ending on map (top 3) |")
out.append("| --- | --- | --- | --- | --- | --- |")
all_ends = collections.Counter()
per_planet = {}
for planet in planets:
    runs = [r for r in (play(planet, seed) for seed in range(1, args.seeds + 1)) if r]
    per_planet[planet] = runs
    ends = collections.Counter(r["endMap"] for r in runs)
    all_ends.update(ends)
    top = ", ".join(f"{m} ({n})" for m, n in ends.most_common(3))
    out.append(f"| {planet} | {len(runs)} | {spread([r['distance'] for r in runs])} | "
               f"{spread([r['stars'] for r in runs])} | "
               f"{statistics.median([r['lines'] for r in runs]) if runs else 'n/a'} | {top} |")
    print(f"playtest: planet {planet}: {len(runs)} runs", file=sys.stderr)

flags = []
if all_ends:
    mean = sum(all_ends.values()) / len(all_ends)
    for m, n in all_ends.most_common():
        if n >= 4 and n >= 3 * mean:
            flags.append(f"map {m}: {n} of {sum(all_ends.values())} runs ended there "
                         f"(mean {mean:.1f} per map that ended a run)")
out.append("")
out.append("Maps where runs end far more often than elsewhere (at least 4 runs and 3x the mean): " +
           ("; ".join(flags) if flags else "none"))
report = "\n".join(out)
print(report)
if args.out:
    commit = subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "unknown"
    header = [
        "# Playability report",
        "",
        f"Written by `make playtest` (tools/playtest.py) at commit {commit}: `zigwalk --headless --autoplay` "
        f"with seeds 1 to {args.seeds} on every planet of the shipped content, the saved dog, one run per "
        "seed, giving up at the first death. \"Runs ending on map\" counts the map stretch under the spot "
        "where the dog was hurt. The autoplay looks 3.6 seconds ahead, follows the monsters along the "
        "ladder, tries a second line when one is not enough and keeps three lines of energy in reserve; it "
        "is a decent but not a strong player, so the figures compare planets and maps rather than measure "
        "what a good player reaches.",
        "",
    ]
    # What follows the "## Notes" heading is written by hand (what changed and why) and kept.
    notes = ""
    if os.path.exists(args.out):
        with open(args.out) as f:
            old = f.read()
        if "\n## Notes" in old:
            notes = old[old.index("\n## Notes"):]
    with open(args.out, "w") as f:
        f.write("\n".join(header) + "\n" + report + "\n" + notes)
