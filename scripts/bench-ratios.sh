#!/usr/bin/env bash
# Builds the benchmarks and prints the speed ratios of FacetDesk's measured paths
# beside their references: each case is run as ours, reference, ours, reference,
# ... for the given number of rounds, and the table gives the medians (a ratio
# below 1 means FacetDesk is faster), with the load average at start and end so
# that a reader can tell a quiet run from a loaded one.
#
#   bash scripts/bench-ratios.sh [--rounds N] [--only REGEX] [--build DIR] ...
#
# (--help lists the options.) A reference whose program is missing gives its
# rows as not available; the run goes on.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" - "$source_dir" "$@" <<'PYTHON'
import argparse
import atexit
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

source_dir = sys.argv[1]
parser = argparse.ArgumentParser(prog="bench-ratios.sh", description="Times FacetDesk's measured paths beside their "
                                 "references in alternated rounds and prints the medians and ratios.")
parser.add_argument("--build", default=os.path.join(source_dir, "build"),
                    help="the build folder (default: build); configured if it is not yet")
parser.add_argument("--rounds", type=int, default=5, help="alternated rounds per case (default: 5)")
parser.add_argument("--only", default="", help="only the paths whose name or key matches, e.g. 'hull|json'")
parser.add_argument("--core", type=int, default=max(os.sched_getaffinity(0)),
                    help="the core both sides of a one-thread case are pinned to (default: the last)")
parser.add_argument("--jobs", type=int, default=3, help="compile jobs for the build (default: 3)")
parser.add_argument("--min-time", default=None,
                    help="Google Benchmark's --benchmark_min_time for cases without fixed iterations")
parser.add_argument("--no-build", action="store_true", help="run what is built")
parser.add_argument("--list", action="store_true", help="list the cases and exit")
args = parser.parse_args(sys.argv[2:])
if args.rounds < 1:
    parser.error("--rounds must be at least 1")
build = os.path.abspath(args.build)


class Case:
    """One row: our benchmark and the reference's, each a binary and a case name
    (a regular expression over the name without Google Benchmark's suffixes), and
    the figure taken from each: its wall time, or a counter in seconds that the
    reference reports of its own work."""

    def __init__(self, key, path, kind, threads, ours, reference, tool=None, counter=None, env=None,
                 ours_counter=None, cores=None):
        self.key, self.path, self.kind, self.threads = key, path, kind, threads
        self.ours, self.reference = ours, reference
        self.tool, self.counter, self.env = tool, counter, env or {}
        self.ours_counter = ours_counter
        self.pinned = threads == "1"
        # The cores both sides of a many-thread case are held to, as taskset
        # takes them (e.g. "0-10"), or None for wherever the system runs them.
        self.cores = cores


cases = []

# The paths of the speed issue.
volumes = ["scan", "gyroid", "noisy ball", "slab", "noisy mask"]
# Our surface comes split into its connected pieces, which flying edges alone
# leaves undone: the same output from VTK takes its connectivity filter too.
for path, reference in (("marching cubes", "FlyingEdges3D"), ("marching cubes, pieces numbered",
                                                                "FlyingEdges3DWithPieces")):
    for threads in ("all", "1"):
        for v, name in enumerate(volumes):
            cases.append(Case("mc", path, name + " 256³", threads,
                              ("InclusionScanBenchmark", f"OurMarchingCubes/{v}"),
                              ("InclusionScanBenchmark", f"Vtk/{reference}/{v}"), tool="vtk",
                              env={"VTK_SMP_MAX_THREADS": "1"} if threads == "1" else {}))
# The tree's all-thread cases run both builders on the same eleven cores (or on
# what this machine has of them).
tree_cores = "0-" + str(min(10, max(os.sched_getaffinity(0))))
# Besides the three even kinds: the kinds a user's scenes hold (mixed sizes, dense
# clusters, slivers, coincident triangles, an input in sorted order) and a large
# model, as LightTracerBench numbers them.
tree_kinds = ["sphere", "soup", "height field", "mixed sizes", "clusters", "slivers", "coincident", "sorted soup"]
tree_inputs = [(k, name, count, size) for count, size in ((100000, "100k"), (1000000, "1M"))
               for k, name in enumerate(tree_kinds)] + [(0, "sphere", 4000000, "4M"), (1, "soup", 4000000, "4M")]
for k, name, count, size in tree_inputs:
    for threads, flag in (("1", 1), ("all", 0)):
        args_ = f"{k}/{count}/{flag}"
        cases.append(Case("tree", "tree build", f"{name} {size}", threads,
                          ("LightTracerBench", f"BM_BuildBinaryBvh/{args_}"),
                          ("LightTracerBench", f"BM_BuildEmbreeBinaryBvhFresh/{args_}"),
                          cores=tree_cores if threads == "all" else None))
# Ours whole (both models made welded polyhedra, then measured) and the
# distance computation alone, beside CloudCompare's own distance time, which
# leaves its loading of the STL files out.
for path, figure in (("model distances", None), ("model distances, computation only", "distance_s")):
    for p, name in enumerate(["smooth 100k vs 100k", "bumped 100k vs 98k", "flat 100k vs 100k"]):
        cases.append(Case("c2m", path, name, "2",
                          ("MeshDiffBenchmark", f"BM_MeshDiffDistancesOfModelVertices/{p}"),
                          ("MeshDiffBenchmark", f"BM_CloudCompareC2M/{p}"), tool="CloudCompare",
                          counter="cc_distance_s", ours_counter=figure))
for k, name in ((1, "flat 20k faces, 100k queries"), (0, "sphere 20k, 4096 queries"),
                (2, "noisy sphere 20k, 4096 queries")):
    for near, where in ((0, "in the box"), (1, "near the surface")):
        cases.append(Case("surface", "surface distance", f"{name} {where}", "1",
                          ("surfaceBenchmark", f"BM_SurfaceGridQueries/{near}/{k}"),
                          ("surfaceBenchmark", f"BM_CgalAabbTreeQueries/{near}/{k}")))
pairs = ["bumpy spheres", "fine bumps", "grazing spheres", "bumpy sphere and box", "staircases"]
# The intersection runs on the calling thread, as CGAL's corefinement does: both pinned.
for k, name in enumerate(pairs):
    # The growth cases at 100 rings: 20k triangles a solid (the box has 12).
    cases.append(Case("intersection", "solids intersection", f"{name} 20k × {'12' if k == 3 else '20k'}",
                      "1", ("FacetMathBench", f"BM_NonConvexIntersectionGrowth_FacetMath/100/{k}(/0)?"),
                      ("FacetMathBench", f"BM_NonConvexIntersectionGrowth_CgalCorefinement/100/{k}(/0)?")))
for k in (0, 1, 2, 4):
    cases.append(Case("intersection", "solids intersection", f"{pairs[k]} 20k × 64k", "1",
                      ("FacetMathBench", f"BM_NonConvexIntersectionMixed_FacetMath/100/{k}/179"),
                      ("FacetMathBench", f"BM_NonConvexIntersectionMixed_CgalCorefinement/100/{k}/179")))
clouds = {0: "1M in a cube", 1: "1M on a sphere", 2: "1M in a thin slab", 3: "1M in an ellipsoid shell"}
for c in (1, 3):
    cases.append(Case("hull", "3D hull", clouds[c], "1", ("FacetMathBench", f"BM_Hull3_FacetMath/1000000/{c}"),
                      ("FacetMathBench", f"BM_Hull3_Qhull/1000000/{c}")))

for m, name in enumerate(["sphere 524k triangles", "blob 20k triangles", "torus 64k triangles",
                          "bumpy sphere 500k triangles"]):
    cases.append(Case("simplify", "simplification", name, "1", ("InclusionScanBenchmark", f"OurSimplification/{m}"),
                      ("InclusionScanBenchmark", f"CgalEdgeCollapse/{m}")))

# Met, and to be kept.
cases.append(Case("export", "movie export", "1920×1080 side by side, 60 frames", "2",
                  ("DualClipWriterBenchmark", "BM_ExportThroughPipe/0"),
                  ("DualClipWriterBenchmark", "BM_FfmpegFromRawFile"), tool="ffmpeg"))
cases.append(Case("json", "JSON", "10 MB document, write", "1", ("JsonCodecBenchmark", "BM_CodecWrite/0"),
                  ("JsonCodecBenchmark", "BM_NlohmannBuildAndDump")))
cases.append(Case("json", "JSON", "1,000 objects of 500 mixed doubles, write", "1",
                  ("JsonCodecBenchmark", "BM_CodecWriteDoubles"),
                  ("JsonCodecBenchmark", "BM_NlohmannBuildAndDumpDoubles")))
cases.append(Case("json", "JSON", "10 MB document, read", "1", ("JsonCodecBenchmark", "BM_CodecRead/0"),
                  ("JsonCodecBenchmark", "BM_NlohmannParse")))
for c in (0, 2):
    cases.append(Case("hull", "3D hull", clouds[c], "1", ("FacetMathBench", f"BM_Hull3_FacetMath/1000000/{c}"),
                      ("FacetMathBench", f"BM_Hull3_Qhull/1000000/{c}")))
# Composed stereo playback of a movie, each kind of movie made by ffmpeg at
# bench time: the test picture, side by side and over-under, and grainy side
# by side pictures at a camera's 44 and 78 Mbit/s.
for kind, name in ((0, "3840×1080 side by side H.264"), (1, "1920×2160 over-under H.264"),
                   (2, "3840×1080 side by side H.264, 44 Mbit/s"), (3, "3840×1080 side by side H.264, 78 Mbit/s")):
    cases.append(Case("decode", "movie decode", name, "4", ("ClipSourceBenchmark", f"BM_PlayComposedStereo/{kind}"),
                      ("ClipSourceBenchmark", f"BM_FfmpegReference/{kind}"), tool="ffmpeg"))

if args.only:
    wanted = re.compile(args.only, re.IGNORECASE)
    cases = [c for c in cases if wanted.search(c.key) or wanted.search(c.path)]
if args.list:
    for c in cases:
        print(f"{c.key:13} {c.path} | {c.kind} | {c.threads} | {c.ours[0]} {c.ours[1]} | {c.reference[1]}")
    sys.exit(0)
if not cases:
    sys.exit("bench-ratios: no path matches --only " + args.only)


def log(text):
    print(text, file=sys.stderr, flush=True)


if not args.no_build:
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", source_dir, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=sys.stderr)
    subprocess.run(["nice", "-n", "10", "cmake", "--build", build, "--target", "benchmarks", "-j", str(args.jobs)],
                   check=True, stdout=sys.stderr)


def cache_entry(name):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith(name + ":"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return ""


def tool_missing(tool):
    """Why the reference's outside program cannot run, or None."""
    if tool == "vtk":
        python = cache_entry("INCLUSIONSCAN_PYTHON") or "/usr/bin/python3"
        found = subprocess.run([python, "-c", "import vtk"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return None if found.returncode == 0 else "VTK for " + python + " not found"
    for program in {"CloudCompare": ["CloudCompare", "xvfb-run"], "ffmpeg": ["ffmpeg"]}.get(tool, []):
        if shutil.which(program) is None:
            return program + " not found"
    return None


listed = {}


def resolve(binary, pattern):
    """The one benchmark of the binary that the case names, or why there is none."""
    path = os.path.join(build, "benchmarks", binary)
    if not os.access(path, os.X_OK):
        return None, binary + " not built"
    if binary not in listed:
        run = subprocess.run([path, "--benchmark_list_tests"], capture_output=True, text=True)
        listed[binary] = run.stdout.split() if run.returncode == 0 else []
    full = re.compile("(?:" + pattern + ")(?:/(?:iterations|repeats|min_time|threads):[^/]+|/real_time|/manual_time)*")
    names = [n for n in listed[binary] if full.fullmatch(n)]
    if len(names) != 1:
        return None, f"case {pattern} {'not in this build' if not names else 'is ambiguous'}"
    return names[0], None


scratch = tempfile.mkdtemp(prefix="bench-ratios-")
atexit.register(shutil.rmtree, scratch, True)
UNITS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def run_once(case, binary, name, is_reference):
    """One run of one side of a case: (milliseconds, None) or (None, why not)."""
    out = os.path.join(scratch, "out.json")
    if os.path.exists(out):
        os.remove(out)
    command = [os.path.join(build, "benchmarks", binary), "--benchmark_filter=^" + re.escape(name) + "$",
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if args.min_time:
        command.append("--benchmark_min_time=" + args.min_time)
    if case.pinned and shutil.which("taskset"):
        command = ["taskset", "-c", str(args.core)] + command
    elif case.cores and shutil.which("taskset"):
        command = ["taskset", "-c", case.cores] + command
    env = dict(os.environ, QVL_BIN_DIR=os.path.join(build, "bin"))
    env.pop("VTK_SMP_MAX_THREADS", None)
    env.update(case.env)
    with open(os.path.join(scratch, "run.log"), "w") as output:
        try:
            code = subprocess.run(command, cwd=scratch, env=env, stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.STDOUT, timeout=3600).returncode
        except subprocess.TimeoutExpired:
            return None, "no result within an hour"
    try:
        with open(out) as f:
            results = [b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    except (OSError, ValueError, KeyError):
        results = []
    if not results:
        return None, f"exit code {code}, no result"
    result = results[0]
    if result.get("error_occurred"):
        return None, result.get("error_message", "skipped")
    if case.counter and is_reference:
        return 1e3 * float(result[case.counter]), None
    if case.ours_counter and not is_reference:
        return 1e3 * float(result[case.ours_counter]), None
    return result["real_time"] * UNITS[result["time_unit"]], None


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def ms(value):
    return f"{value:.0f}" if value >= 100 else f"{value:.1f}" if value >= 10 else f"{value:.2f}"


load_at_start = load_average()
rows = []
for index, case in enumerate(cases, 1):
    title = f"[{index}/{len(cases)}] {case.path} | {case.kind} | {case.threads}"
    ours, why = resolve(*case.ours)
    reference, why_reference = resolve(*case.reference) if ours else (None, None)
    if not ours or not reference:
        rows.append((case, None, None, why or why_reference))
        log(f"{title}: {rows[-1][3]}")
        continue
    missing = tool_missing(case.tool)
    if missing:
        rows.append((case, None, None, "reference not available (" + missing + ")"))
        log(f"{title}: {rows[-1][3]}")
        continue
    times, failure = ([], []), None
    for round_ in range(1, args.rounds + 1):
        for which, binary, name in ((0, case.ours[0], ours), (1, case.reference[0], reference)):
            value, why = run_once(case, binary, name, which == 1)
            if value is None:
                failure = ("ours failed: " if which == 0 else "reference not available: ") + why
                break
            times[which].append(value)
        if failure:
            break
        log(f"{title}: round {round_}: ours {ms(times[0][-1])} ms, reference {ms(times[1][-1])} ms")
    if failure:
        log(f"{title}: {failure}")
        rows.append((case, None, None, failure))
    else:
        rows.append((case, times[0], times[1], None))
load_at_end = load_average()

commit = subprocess.run(["git", "-C", source_dir, "describe", "--always", "--dirty"], capture_output=True,
                        text=True).stdout.strip()
print(f"FacetDesk {commit} beside the references, build {build}, on {os.cpu_count()} processors")
print(f"{args.rounds} alternated rounds a case (ours, reference, ...); one-thread cases on core {args.core}")
print(f"load average at start: {load_at_start}")
print()
print("| path | input kind | threads | ours ms | reference ms | ratio |")
print("|---|---|---|---|---|---|")
for case, ours, reference, why in rows:
    if why:
        print(f"| {case.path} | {case.kind} | {case.threads} | - | - | {why} |")
        continue
    ratio = statistics.median(o / r for o, r in zip(ours, reference))
    print(f"| {case.path} | {case.kind} | {case.threads} | {ms(statistics.median(ours))} "
          f"| {ms(statistics.median(reference))} | {ratio:.2f} |")
print()
print(f"load average at end: {load_at_end}")
print("ratio: the median over the rounds of ours / reference; below 1, FacetDesk is faster. ms: medians.")
print("threads: 1, both sides pinned to the one core; marching cubes 'all': ours on the scan's four-thread")
print("arena, VTK on every processor; model distances: ours on two threads, CloudCompare pinned to cores 0")
print("and 1, its own distance time; tree build 'all': both on cores " + tree_cores + "; movie export: ffmpeg with two threads")
print("on both sides; movie decode: four decoding threads.")
PYTHON
