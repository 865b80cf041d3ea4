#!/usr/bin/env bash
# Where a build's time goes, read from its folder's .ninja_log: the step time
# summed by group (compiling each library, tool or test program, precompiled
# headers, archiving, linking, generated files) and the slowest steps.
#   scripts/build-cost.sh [build folder (default build/test)] [how many slowest (default 10)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
slowest=${2:-10}
log="$build/.ninja_log"
[[ -r $log ]] || { echo "build-cost: no $log (build that folder with Ninja first)" >&2; exit 1; }

steps=$(mktemp)
trap 'rm -f "$steps"' EXIT

# A .ninja_log line: start ms, end ms, mtime, output, command hash. An output
# built again has a later line, which stands; the outputs of one step share
# its times and hash, and the step counts once. Each step comes out as
# "milliseconds<TAB>group<TAB>output".
awk -F'\t' '
  function group(out,   target, top) {
    if (out ~ /cmake_pch[^\/]*\.(gch|pch)$/ || out ~ /cmake_pch\.(cxx|hxx)\.(gch|o)$/) return "precompiled headers"
    if (out ~ /\.o$/ && match(out, /CMakeFiles\/[^\/]+\.dir\//)) {
      target = substr(out, RSTART + 11, RLENGTH - 16)
      top = substr(out, 1, index(out, "/") - 1)
      if (top == "tests" || top == "bench" || top == "fuzz" || top == "tools") return "compile " top ": " target
      return "compile library: " target
    }
    if (out ~ /\.a$/) return "archive libraries"
    if (out ~ /\.so$/ || out !~ /\/?[^\/]*\.[^\/]*$/) return "link programs"
    return "generated files"
  }
  /^#/ { next }
  { last[$4] = $0 }
  END {
    for (out in last) {
      split(last[out], f, "\t")
      step = f[1] SUBSEP f[2] SUBSEP f[5]
      if (step in seen) continue
      seen[step] = 1
      printf "%d\t%s\t%s\n", f[2] - f[1], group(out), out
    }
  }' "$log" >"$steps"

awk -F'\t' '{ ms[$2] += $1; n[$2]++; total += $1 }
  END {
    for (g in ms) printf "%10.1f s %5.1f %%  %5d steps  %s\n", ms[g] / 1000, 100 * ms[g] / total, n[g], g
    printf "%10.1f s %5.1f %%  %5d steps  %s\n", total / 1000, 100, NR, "(all steps)"
  }' "$steps" | sort -rn
echo
echo "slowest steps:"
sort -rn "$steps" | head -n "$slowest" | awk -F'\t' '{ printf "%10.1f s  %s\n", $1 / 1000, $3 }'
