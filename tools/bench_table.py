#!/usr/bin/env python3
"""Runs every benchmark program of a build (BUILD/bench/bench_*) and prints one table: the figures the
game's performance goals name, each beside its goal and a verdict, then every other benchmark's time.
Benchmarks only print: the exit code is 0 whatever the figures, unless a program cannot run at all.

    tools/bench_table.py [BUILD]        (default: build)
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build"
results = {}  # benchmark name -> its JSON entry
failed = []
scratch = tempfile.mkdtemp(prefix="zw-bench-table-")
for program in sorted(glob.glob(os.path.join(build, "bench", "bench_*"))):
    if not os.access(program, os.X_OK) or os.path.isdir(program):
        continue
    name = os.path.basename(program)
    print(f"bench: running {name} ...", file=sys.stderr, flush=True)
    # The report goes to a file of its own: what a program (or a game binary it runs) prints on
    # stdout cannot get mixed into it.
    report = os.path.join(scratch, name + ".json")
    command = [program, f"--benchmark_out={report}", "--benchmark_out_format=json"]
    if name == "bench_sprites" and not os.environ.get("DISPLAY") and shutil.which("xvfb-run"):
        # SFML's peers need an X display: a virtual one when there is none.
        command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24"] + command
    elif name == "bench_sprites" and not os.environ.get("DISPLAY"):
        command = ["env", "SDL_VIDEODRIVER=offscreen"] + command
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        failed.append(f"{name} (exit status {run.returncode})")
        print(run.stderr[-2000:], file=sys.stderr)
        continue
    try:
        with open(report) as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        failed.append(f"{name} (no report: {e})")
        continue
    for entry in doc.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        results[(name, entry["name"])] = entry
shutil.rmtree(scratch, ignore_errors=True)


def find(bench, prefix):
    for (program, name), entry in results.items():
        if program == bench and name.startswith(prefix):
            return entry
    return None


def in_us(entry):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry.get("time_unit", "ns")]
    return entry["real_time"] * scale


def usable(entry):
    return entry is not None and not entry.get("error_occurred")


def counter(entry, key):
    return entry.get(key) if usable(entry) else None


rows = []  # (what, figure, goal, verdict)


def row(what, value, unit, goal_text, ok, digits=1):
    figure = "n/a" if value is None else f"{value:,.{digits}f} {unit}".rstrip()
    verdict = "n/a" if value is None else "-" if goal_text == "-" else ("met" if ok(value) else "MISSED")
    rows.append((what, figure, goal_text, verdict))


floor = find("bench_autoplay_run", "BM_StartupFloor")
floor_ms = in_us(floor) / 1e3 if usable(floor) else None
files, mb = counter(floor, "files"), counter(floor, "MB")
floor_what = "start-up floor: read + decode the asset files start-up opens"
if files is not None and mb is not None:
    floor_what = f"start-up floor: read + decode the {files:.0f} asset files start-up opens ({mb:.1f} MB)"
row(floor_what, floor_ms, "ms", "-", lambda v: True)
floor_goal = f"<= 1.5 x floor = {1.5 * floor_ms:,.1f} ms" if floor_ms is not None else "<= 1.5 x floor"
runs = [("headless", find("bench_autoplay_run", "BM_AutoplayHeadless"), "update + draw (null renderer)"),
        ("offscreen GL", find("bench_autoplay_run", "BM_AutoplayOffscreenGL"), "update + render")]
# GL's floor also makes the window, the EGL context and the renderer's programs (context_ms).
gl_context = counter(runs[1][1], "context_ms")
gl_floor = floor_ms + gl_context if floor_ms is not None and gl_context is not None else None
gl_goal = f"<= 1.5 x (context + floor) = {1.5 * gl_floor:,.1f} ms" if gl_floor is not None else "<= 1.5 x (context + floor)"
for kind, entry, _ in runs:
    gl = kind == "offscreen GL"
    row(f"start-up to first frame ({kind})", counter(entry, "startup_ms"), "ms", gl_goal if gl else floor_goal,
        (lambda v: gl_floor is not None and v <= 1.5 * gl_floor) if gl else
        (lambda v: floor_ms is not None and v <= 1.5 * floor_ms))
    if kind == "offscreen GL":
        row("  of which SDL + EGL context + GL renderer", counter(entry, "context_ms"), "ms", "-",
            lambda v: True)
        context, launched, startup = (counter(entry, k) for k in ("context_ms", "launched_ms", "startup_ms"))
        if None not in (context, launched, startup):
            row("  of which the launch (scenes, pictures, fonts)", launched - context, "ms", "-", lambda v: True)
            row("  of which the first frame (update, render, present)", startup - launched, "ms", "-",
                lambda v: True)
        for key, what in (("first_update_ms", "the first screen built, its updates (pictures decoded)"),
                          ("first_draw_ms", "its draw commands (uploads, the driver's shader variants)"),
                          ("first_finish_ms", "rasterising and presenting it")):
            row(f"    of which {what}", counter(entry, key), "ms", "-", lambda v: True)
# The whole process, from launch to exit after one autoplay frame (bench_windowed_loop runs the game
# binary), against the floors: reading and decoding the start-up's files; for GL also making the
# window, the EGL context and the renderer's programs (bench_autoplay_run's context_ms).
process = find("bench_windowed_loop", "BM_ProcessStartup")
row("whole process: --help (loading the binary's libraries, nothing else)", counter(process, "help_ms"), "ms", "-",
    lambda v: True)
row("whole process: launch, one frame, exit (headless)", counter(process, "headless_ms"), "ms", floor_goal,
    lambda v: floor_ms is not None and v <= 1.5 * floor_ms)
row("whole process: launch, one frame, exit (GL)", counter(process, "gl_ms"), "ms", gl_goal,
    lambda v: gl_floor is not None and v <= 1.5 * gl_floor)
for kind, entry, frame_name in runs:
    minutes = counter(entry, "game_minutes")
    what = f"autoplay {minutes:g} min {kind}" if minutes else f"autoplay {kind}"
    for stat in ("p50", "p99", "max"):
        row(f"{what}: update {stat}", counter(entry, f"update_{stat}_us"), "us",
            "p99 <= 167 us" if stat == "p99" else "-",
            (lambda v: v <= 167) if stat == "p99" else (lambda v: True))
    # The same updates in the main thread's CPU time: what the game costs, without the time the
    # machine's other work preempted it (wall-clock figures swing with the machine's load).
    row(f"{what}: update p99, main-thread CPU time", counter(entry, "update_cpu_p99_us"), "us",
        "p99 <= 167 us", lambda v: v <= 167)
    for stat in ("p50", "p99", "max"):
        row(f"{what}: {frame_name} {stat}", counter(entry, f"frame_{stat}_us"), "us",
            "p99 <= 4,200 us" if stat == "p99" else "-",
            (lambda v: v <= 4200) if stat == "p99" else (lambda v: True))
for kind, entry, _ in runs:
    note = " (with the GL driver's)" if kind == "offscreen GL" else ""
    allocs = counter(entry, "allocs_per_frame")  # < 0: the run was too short for a steady state
    row(f"allocations per frame, steady state ({kind}){note}",
        allocs if allocs is not None and allocs >= 0 else None, "", "0", lambda v: v == 0, digits=2)
    share = counter(entry, "allocating_frames_pct")
    row(f"  frames that allocate at all ({kind})", share if share is not None and share >= 0 else None, "%",
        "-", lambda v: True)
for kind, entry, _ in runs:
    if kind != "offscreen GL":
        row(f"peak RSS ({kind})", counter(entry, "peak_rss_MB"), "MB", "<= 64 MB", lambda v: v <= 64)
        continue
    # Mesa's llvmpipe (its code, LLVM, its threads' stacks) is most of a GL process: the goal is the
    # driver's own memory + 64 MB, so the whole figure has none, and what the game adds over the
    # process as it stood with its GL context and programs made is held to 64 MB.
    row(f"peak RSS ({kind}) (with Mesa llvmpipe's own)", counter(entry, "peak_rss_MB"), "MB", "-",
        lambda v: True)
    row("  of which the process with its GL context, before the game (SDL, the driver)",
        counter(entry, "context_rss_MB"), "MB", "-", lambda v: True)
    row("  peak RSS over it (the game's own, its textures in the driver's memory)",
        counter(entry, "peak_over_context_MB"), "MB", "driver + 64 MB", lambda v: v <= 64)
windowed = find("bench_windowed_loop", "BM_WindowedAutoplayFastForward3Min")
first_rss = counter(windowed, "first_frame_rss_MB")
row("windowed autoplay 3 min, fast-forward: RSS after the first frame (GL driver + start-up)", first_rss, "MB",
    "-", lambda v: True)
row("  peak RSS over the first frame's (the GL driver's own)", counter(windowed, "peak_over_first_frame_MB"), "MB",
    "driver + 64 MB",
    lambda v: v <= 64)
row("  RSS growth from minute 1 to 3", counter(windowed, "growth_minute1_to_3_MB"), "MB", "flat: <= 8 MB",
    lambda v: v <= 8)
row("  frames per second, fast-forward", counter(windowed, "fps"), "", "-", lambda v: True)
paced = find("bench_windowed_loop", "BM_WindowedAutoplayPaced")
row("windowed loop without vsync, paced: frames per second", counter(paced, "fps"), "", "<= 61 (60 a second)",
    lambda v: v <= 61)
def sprite_ms(who, scene, n):
    """Median wall ms per frame of one sprite case, None when it did not run or did not prove it drew."""
    for suffix in ("real_time_median", "real_time"):
        entry = results.get(("bench_sprites", f"{who}/{scene}/{n}/{suffix}"))
        if entry is not None:
            return counter(entry, "ms_per_frame")
    return None


peer_names = {"sdl_renderer": "SDL_RenderCopy", "sdl_geometry": "SDL_RenderGeometry", "sfml": "SFML sprites",
              "sfml_vertex_array": "SFML vertex array"}
for scene in ("one", "sheet"):
    for n in (1000, 10000, 50000):
        ours = sprite_ms("ours", scene, n)
        peers = {p: sprite_ms(p, scene, n) for p in peer_names}
        drawn = {p: v for p, v in peers.items() if v}
        ratio = ours / min(drawn.values()) if ours and drawn else None
        fastest = peer_names[min(drawn, key=drawn.get)] if drawn else "no peer"
        label = "one texture" if scene == "one" else "sprite sheet"
        row(f"sprites {n // 1000}k, {label}: ours / fastest peer ({fastest}; {len(drawn)} of {len(peer_names)} drew)",
            ratio, "x",
            "<= 0.8", lambda v: v <= 0.8, digits=2)
stretch = find("bench_stretch_generate", "BM_GenerateOneStretch")
row("stretch generation, busiest map, warm", in_us(stretch) if usable(stretch) else None, "us", "< 200 us",
    lambda v: v < 200)
course = find("bench_stretch_generate", "BM_GenerateCourseStretches")
row("stretch generation, the course's maps in order: p99", counter(course, "p99_us"), "us", "< 200 us",
    lambda v: v < 200)
for kind, entry, _ in runs:
    count = counter(entry, "stretches")
    what = f"stretches in the game ({kind} autoplay, {count:.0f}, the first included)" if count else \
        f"stretches in the game ({kind} autoplay)"
    row(f"{what}: p99", counter(entry, "stretch_p99_us"), "us", "<= 200 us", lambda v: v <= 200)
    for stat in ("first", "p50", "max"):
        row(f"  {stat}", counter(entry, f"stretch_{stat}_us"), "us", "-", lambda v: True)
maps = find("bench_map_parse", "BM_LoadAllShippedMaps")
row("map parsing: every shipped map", in_us(maps) / 1e3 if usable(maps) else None, "ms", "< 20 ms",
    lambda v: v < 20)
kv = find("bench_kv_write", "BM_SetInteger")
kv_p99 = None
if usable(kv):
    for key, value in kv.items():
        if "p99" in key and isinstance(value, (int, float)):
            kv_p99 = value
            break
row("key-value write (setInteger) mean", in_us(kv) if usable(kv) else None, "us", "-", lambda v: True)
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
skipped = []
for (program, name), entry in sorted(results.items()):
    if entry.get("run_type") == "iteration" and entry.get("repetitions", 1) > 1 and \
            (program, name + "_median") in results:
        continue  # one repetition of several: their median is listed
    if entry.get("error_occurred"):
        skipped.append(f"  {program} {name}: {entry.get('error_message', 'skipped')}")
        continue
    print(f"  {program:24} {name:60} {in_us(entry):12,.2f} us")
if skipped:
    print("\nskipped (their rows print n/a):")
    print("\n".join(skipped))
if failed:
    print("\nbench: could not run: " + ", ".join(failed))
    sys.exit(1)
