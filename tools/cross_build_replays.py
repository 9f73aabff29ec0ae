#!/usr/bin/env python3
"""Every run plays the same on every build: the autoplay records seeded runs on the headless build,
on the desktop build (SDL's offscreen video driver, GL through llvmpipe, a tiny window, fixed steps
as fast as it draws) and on the web build (its wasm module under node: build-web/zigwalk-node.js),
and each build plays every build's replays again (the desktop's fast-forwarded replays run its loop
without drawing: the recording runs drew every frame). Every result must be identical: the replays'
JSON lines to the recording autoplay's lines (all fields but "frames", which the autoplay counts
from the end of the tutorial) and the replays of one file on the different builds to each other
(every field).

    tools/cross_build_replays.py ZIGWALK [RUNS] [--web ZIGWALK_NODE_JS] [--node NODE]

RUNS defaults to 50 per build. The desktop part is skipped when no GL context can be made, the web
part when node or the web build's node module is missing (make web builds it; the reason is
printed). The builds record at the same time and replay at the same time (each build one process
at a time), so the test takes about as long as its slowest build.
Exit status 0 when everything matched, 1 otherwise, 77 never (a skip of one build is not a failure).
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

JSON = re.compile(r'\{"seed":\d+,[^}]*"endMap":-?\d+\}')
GIVE_UP = "2"      # seconds into a run after which the autoplay draws no more lines: short runs
WINDOW = "64x96"   # the desktop's window: 320 x 480 design points at a fifth of a pixel each


class Build:
    """How one build is started: its command line before the mode's own arguments, and its env."""

    def __init__(self, name, command, env=None, record_args=(), replay_args=()):
        self.name = name
        self.command = command
        self.env = dict(os.environ, **(env or {}))
        self.record_args = list(record_args)
        self.replay_args = list(replay_args)

    def run(self, args, timeout=1800):
        return subprocess.run(self.command + args, capture_output=True, text=True, env=self.env,
                              timeout=timeout)


def lines_of(text):
    return [json.loads(m) for m in JSON.findall(text)]


def without_frames(run):
    return {k: v for k, v in run.items() if k != "frames"}


def timed(step):
    """step's result and the seconds it took."""
    start = time.monotonic()
    result = step()
    return result, time.monotonic() - start


def record(build, runs, work):
    data = tempfile.mkdtemp(dir=work)
    kept = tempfile.mkdtemp(dir=work)
    # Runs last a little over GIVE_UP seconds: the autoplay stops after the runs asked for, with more
    # game time than they need as the bound.
    args = ["--autoplay", "--seed", "1", "--runs", str(runs), "--minutes", str(runs * 0.6), "--give-up-after", GIVE_UP,
            "--data-dir", data, "--record", kept] + build.record_args
    done = build.run(args)
    if done.returncode != 0:
        return None, f"exit {done.returncode}: {done.stderr[-2000:]}"
    played = lines_of(done.stdout)
    files = sorted(glob.glob(os.path.join(kept, "*.zwr")))
    if len(files) < runs or len(played) < runs:
        return None, f"only {len(files)} runs were recorded ({len(played)} played)"
    return list(zip(files[:runs], played[:runs])), ""


def replay(build, files):
    done = build.run(["--replay"] + files + build.replay_args)
    out = lines_of(done.stdout)
    if done.returncode != 0 or len(out) != len(files):
        return None, f"exit {done.returncode}, {len(out)} of {len(files)} lines: {done.stderr[-1500:]}"
    return out, ""


def refusals(build, played, work):
    """The failures of a build that does not refuse as it should: a damaged replay and a wrong
    expected distance end with status 1, the right distance with 0."""
    file, live = played
    damaged = os.path.join(work, "damaged.zwr")
    with open(file, "rb") as f, open(damaged, "wb") as out:
        out.write(f.read()[:20])  # the header and the start of the body: it does not inflate
    cases = [(["--replay", damaged], 1), (["--verify", file, "--expect-distance", str(live["distance"])], 0),
             (["--verify", file, "--expect-distance", str(live["distance"] + 1)], 1)]
    failures = []
    for args, status in cases:
        done = build.run(args + build.replay_args, timeout=300)
        if done.returncode != status or (status and "zigwalk: " not in done.stderr):
            failures.append(f"{build.name}: {' '.join(args)}: exit {done.returncode}, not {status} "
                            f"({done.stderr[-300:].strip()})")
    return failures


def desktop_build(binary, work):
    """The desktop build, or None and why not: it needs a GL context under the offscreen driver."""
    desktop = Build("desktop", [binary], env={"SDL_VIDEODRIVER": "offscreen"},
                    record_args=["--fast-forward", "--window", WINDOW],
                    replay_args=["--window", WINDOW, "--fast-forward"])
    probe = desktop.run(["--window", WINDOW, "--frames", "2", "--data-dir", tempfile.mkdtemp(dir=work)],
                        timeout=120)
    if probe.returncode != 0:
        return None, f"no GL context under the offscreen driver ({probe.stderr[-500:].strip()})"
    return desktop, ""


def web_build(module, node, work):
    """The wasm module under node, or None and why not (no node, no web build, a module that fails)."""
    if not node or not shutil.which(node):
        return None, "node is not installed (tools/ensure-web-deps.sh installs it)"
    if not module:
        return None, "no web build was named (--web build-web/zigwalk-node.js)"
    if not os.path.isfile(module):
        return None, (f"{module} is missing: make web builds it (needs Debian's emscripten; "
                      "tools/ensure-web-deps.sh installs it)")
    web = Build("web", [node, module])
    probe = web.run(["--help"], timeout=120)
    if probe.returncode != 0 or "--replay" not in probe.stdout:
        return None, f"{module} does not start under node (exit {probe.returncode}: {probe.stderr[-500:].strip()})"
    return web, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("zigwalk", help="the native executable (the headless and the desktop build)")
    parser.add_argument("runs", nargs="?", type=int, default=50, help="runs recorded per build")
    parser.add_argument("--web", help="the web build's node module (build-web/zigwalk-node.js)")
    parser.add_argument("--node", default="node", help="the node executable")
    options = parser.parse_args()
    runs = options.runs
    work = tempfile.mkdtemp(prefix="zw-cross-")
    failures = []
    try:
        builds = [Build("headless", [options.zigwalk, "--headless"])]
        for make, args in ((desktop_build, (options.zigwalk,)), (web_build, (options.web, options.node))):
            build, why = make(*args, work)
            if build:
                builds.append(build)
            else:
                print(f"cross-build: {'desktop' if make is desktop_build else 'web'} skipped: {why}")
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(builds)) as pool:
            recordings = {b.name: pool.submit(timed, lambda b=b: record(b, runs, work)) for b in builds}
            recorded = {}
            for name, future in recordings.items():
                (runs_of, why), seconds = future.result()
                if runs_of is None:
                    failures.append(f"{name}: recording failed: {why}")
                    continue
                recorded[name] = runs_of
                print(f"cross-build: {name} recorded {len(runs_of)} runs ({seconds:.1f} s)", flush=True)
            # Every build plays every build's recordings, one process per build at a time.
            def replay_all(build):
                return {made: replay(build, [f for f, _ in pairs]) for made, pairs in recorded.items()}
            replayed = {b.name: pool.submit(timed, lambda b=b: replay_all(b)) for b in builds}
            for name, future in replayed.items():
                replayed[name], seconds = future.result()
                print(f"cross-build: {name} replayed every build's runs ({seconds:.1f} s)", flush=True)
            # A replay that cannot be played, or a verification that fails, ends with status 1 on
            # every build (the node module hands main's status to the process too).
            if recorded:
                for build in builds:
                    failures += refusals(build, next(iter(recorded.values()))[0], work)
        for made, pairs in recorded.items():
            files = [f for f, _ in pairs]
            results = {}
            for name in replayed:
                out, why = replayed[name][made]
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
        print("cross-build: FAIL " + failure)
    if failures:
        # A web build left behind by a native rebuild plays older code: say so beside the failure.
        web = next((b for b in builds if b.name == "web"), None)
        if web and any("web" in f for f in failures) and \
                os.path.getmtime(options.web) < os.path.getmtime(options.zigwalk):
            print(f"cross-build: note: {options.web} is older than {options.zigwalk}; if the game's code "
                  "changed since, make web builds it again")
        return 1
    print("cross-build: every build refused a damaged replay and a wrong distance")
    print(f"cross-build: every replay gave the same result on every build ({', '.join(b.name for b in builds)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
