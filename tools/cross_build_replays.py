#!/usr/bin/env python3
"""Every run plays the same on every build: the autoplay records seeded runs on the headless build
and on the desktop build (SDL's offscreen video driver, GL through llvmpipe, a tiny window, fixed
steps as fast as it draws), and each build plays every other build's replays again (the desktop's
fast-forwarded replays run its loop without drawing: the recording runs drew every frame). Every result
must be identical: the replays' JSON lines to the recording autoplay's lines (all fields but
"frames", which the autoplay counts from the end of the tutorial) and the replays of one file on
the different builds to each other (every field).

    tools/cross_build_replays.py ZIGWALK [RUNS]     (default 50 runs per build)

The web build's part is skipped, with its reason: its wasm module has no node entry point for
replays yet. The desktop part is skipped when no GL context can be made (the reason is printed).
Exit status 0 when everything matched, 1 otherwise, 77 never (a skip of one build is not a failure).
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

JSON = re.compile(r'\{"seed":\d+,[^}]*"endMap":-?\d+\}')
GIVE_UP = "2"      # seconds into a run after which the autoplay draws no more lines: short runs
WINDOW = "64x96"   # the desktop's window: 320 x 480 design points at a fifth of a pixel each


def lines_of(text):
    return [json.loads(m) for m in JSON.findall(text)]


def without_frames(run):
    return {k: v for k, v in run.items() if k != "frames"}


def record(binary, runs, desktop, work):
    data = tempfile.mkdtemp(dir=work)
    kept = tempfile.mkdtemp(dir=work)
    # Runs last a little over GIVE_UP seconds; ask for more game time than the runs need.
    args = [binary, "--autoplay", "--seed", "1", "--minutes", str(runs * 0.6), "--give-up-after", GIVE_UP,
            "--data-dir", data, "--record", kept]
    env = dict(os.environ)
    if desktop:
        args += ["--fast-forward", "--window", WINDOW]
        env["SDL_VIDEODRIVER"] = "offscreen"
    else:
        args.insert(1, "--headless")
    done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=1800)
    if done.returncode != 0:
        return None, done.stderr[-2000:]
    played = lines_of(done.stdout)
    files = sorted(glob.glob(os.path.join(kept, "*.zwr")))
    if len(files) < runs or len(played) < runs:
        return None, f"only {len(files)} runs were recorded ({len(played)} played)"
    return list(zip(files[:runs], played[:runs])), ""


def replay(binary, files, desktop):
    args = [binary, "--replay"] + files
    env = dict(os.environ)
    if desktop:
        args += ["--window", WINDOW, "--fast-forward"]
        env["SDL_VIDEODRIVER"] = "offscreen"
    done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=1800)
    out = lines_of(done.stdout)
    if done.returncode != 0 or len(out) != len(files):
        return None, f"exit {done.returncode}, {len(out)} of {len(files)} lines: {done.stderr[-1500:]}"
    return out, ""


def desktop_works(binary, work):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    probe = subprocess.run([binary, "--window", WINDOW, "--frames", "2", "--data-dir", tempfile.mkdtemp(dir=work)],
                           capture_output=True, text=True, env=env, timeout=120)
    return probe.returncode == 0, probe.stderr[-500:]


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    work = tempfile.mkdtemp(prefix="zw-cross-")
    failures = []
    try:
        builds = {"headless": False}
        ok, why = desktop_works(binary, work)
        if ok:
            builds["desktop"] = True
        else:
            print(f"cross-build: desktop skipped: no GL context under the offscreen driver ({why.strip()})")
        print("cross-build: web skipped: the web build's wasm module has no node entry point for replays yet")
        recorded = {}
        for name, desktop in builds.items():
            runs_of, why = record(binary, runs, desktop, work)
            if runs_of is None:
                failures.append(f"{name}: recording failed: {why}")
                continue
            recorded[name] = runs_of
            print(f"cross-build: {name} recorded {len(runs_of)} runs")
        for made, pairs in recorded.items():
            files = [f for f, _ in pairs]
            results = {}
            for name, desktop in builds.items():
                out, why = replay(binary, files, desktop)
                if out is None:
                    failures.append(f"{made} runs on {name}: {why}")
                    continue
                results[name] = out
                for (f, live), again in zip(pairs, out):
                    if without_frames(live) != without_frames(again):
                        failures.append(f"{made} run {os.path.basename(f)} on {name}: {again} != {live}")
            names = list(results)
            for other in names[1:]:
                for f, a, b in zip(files, results[names[0]], results[other]):
                    if a != b:
                        failures.append(f"{made} run {os.path.basename(f)}: {names[0]} {a} != {other} {b}")
            print(f"cross-build: {made} runs replayed on {', '.join(names)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures[:20]:
        print("cross-build: MISMATCH " + failure)
    if failures:
        return 1
    print("cross-build: every replay gave the same result on every build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
