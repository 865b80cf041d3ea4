#!/usr/bin/env bash
# The blitter, scene, text and present benchmarks: builds them optimised
# (build/bench-blit), runs each program pinned to one core with five
# repetitions, and prints the median CPU time of each benchmark, then the
# comparisons (the other side's median over ours; above 1: ours is faster)
# and the goals. Its runs and comparisons use the same line format as
# bench/run.sh, into which they are meant to move.
#
#   bench/run-blit.sh [core]        (default core 2; BENCH_FILTER narrows the runs)
#
# Exits non-zero when a build or a run fails, when a benchmark reports an
# error (its check that both sides give the same pixels failed) or when a
# compared benchmark is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench-blit"
core=${1:-2}
out="$build/results"

# "<tag> <program> [NAME=value ...]"
runs=(
  "media bench/media/blit_bench"
  "media bench/media/text_bench"
  "scene bench/scene/scene_bench"
  "scene bench/scene/scene_memory_bench"
  "scene bench/scene/present_bench"
  "scene-sdl bench/scene/present_bench BENCH_DISPLAY=sdl"
)

# "<ours> <other> <label>"; ratio = other / ours.
comparisons=()
for op in AlphaSprite256 AlphaSoft256 Sprites64x100 ColourKey256 Scaled256To384 FadedKeyed256 FadedAlpha256 \
          TurnedNearest256 TurnedSmooth256 Palette256 Frame1024x768; do
  comparisons+=("media:BM_${op}_Ours media:BM_${op}_Pixman $op vs pixman")
  comparisons+=("media:BM_${op}_Ours media:BM_${op}_Sdl $op vs SDL2")
done
comparisons+=(
  "media:BM_TextLineCached media:BM_TextLineUncached line of Chinese text: uncached / cached"
  "scene:BM_PresentDirtyRects scene:BM_PresentWholeFrame present headless: whole frame / dirty rects"
  "scene-sdl:BM_PresentDirtyRects scene-sdl:BM_PresentWholeFrame present SDL2: whole frame / dirty rects"
  "scene:BM_TableSceneRedrawn scene:BM_FrameCopy table scene repaint: frame memcpy / repaint"
)

# "<ours> <other> <least ratio>": goals as ratios (other / ours).
goals=(
  "media:BM_AlphaSprite256_Ours media:BM_AlphaSprite256_Pixman 1.2"
  "media:BM_AlphaSoft256_Ours media:BM_AlphaSoft256_Pixman 1.2"
  "media:BM_Sprites64x100_Ours media:BM_Sprites64x100_Pixman 1.2"
  "media:BM_Frame1024x768_Ours media:BM_Frame1024x768_Pixman 1.2"
  "scene:BM_TableSceneRedrawn scene:BM_FrameCopy 0.333"
)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSANITIZE=OFF >/dev/null
programs=$(for run in "${runs[@]}"; do read -r _ program _ <<<"$run"; basename "$program"; done | sort -u)
# shellcheck disable=SC2086
cmake --build "$build" --target $programs -j4 >/dev/null

mkdir -p "$out"
medians="$out/medians.txt"
: >"$medians"
failed=0
for run in "${runs[@]}"; do
  read -r tag program settings <<<"$run"
  csv="$out/$tag-$(basename "$program").csv"
  echo "running $tag: $program ${settings:-}" >&2
  # shellcheck disable=SC2086
  env ${settings:-} taskset -c "$core" "$build/$program" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_filter="${BENCH_FILTER:-.}" \
    --benchmark_out="$csv" --benchmark_out_format=csv >/dev/null
  # The median rows, CPU time in nanoseconds; error rows as ERROR; counters
  # (kilobytes) of the memory benchmark after its time. Columns are found by
  # the names in the header row, which follows the run's context lines.
  awk -F, -v tag="$tag" '
    function ns(value, unit) { return unit == "us" ? value * 1e3 : unit == "ms" ? value * 1e6 : unit == "s" ? value * 1e9 : value }
    /^name,/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    /^"/ {
      name = $1; gsub(/"/, "", name)
      if ($col["error_occurred"] == "true") { sub(/_median$/, "", name); print tag ":" name, "ERROR"; next }
      if (name !~ /_median$/) next
      sub(/_median$/, "", name)
      extra = ""
      if ("scene_kB" in col) extra = sprintf("  (scene %.0f kB, process %.0f kB)", $col["scene_kB"], $col["process_kB"])
      printf "%s:%s %.1f%s\n", tag, name, ns($col["cpu_time"], $col["time_unit"]), extra
    }' "$csv" >>"$medians"
done

median() { awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print "MISSING" }' "$medians"; }

echo
echo "Median CPU time of 5 repetitions, pinned to core $core ($(date -u '+%Y-%m-%d %H:%M UTC'))"
printf '%-48s %14s\n' benchmark "ns"
while read -r name value rest; do
  printf '%-48s %14s %s\n' "$name" "$value" "$rest"
  [[ $value == ERROR ]] && failed=1
done <"$medians"

ratio() {
  local a b
  a=$(median "$1")
  b=$(median "$2")
  if [[ $a =~ ^[0-9.]+$ && $b =~ ^[0-9.]+$ ]]; then awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }'; else echo FAILED; fi
}

echo
echo "Comparisons (other / ours; above 1: ours is faster)"
printf '%-62s %12s %12s %8s\n' comparison "ours ns" "other ns" ratio
for line in "${comparisons[@]}"; do
  read -r ours other label <<<"$line"
  r=$(ratio "$ours" "$other")
  if [[ $r == FAILED ]]; then
    [[ -n ${BENCH_FILTER:-} ]] && continue
    failed=1
  fi
  printf '%-62s %12s %12s %8s\n' "$label" "$(median "$ours")" "$(median "$other")" "$r"
done

echo
echo "Goals (other / ours at least)"
for line in "${goals[@]}"; do
  read -r ours other least <<<"$line"
  r=$(ratio "$ours" "$other")
  if [[ $r == FAILED ]]; then
    [[ -n ${BENCH_FILTER:-} ]] && continue
    met=FAILED
    failed=1
  else
    met=$(awk -v r="$r" -v l="$least" 'BEGIN { print (r >= l ? "yes" : "no") }')
  fi
  printf '%-40s %-28s %6s %6s %4s\n' "${ours#*:}" "${other#*:}" "$r" "$least" "$met"
done

if [[ $failed -ne 0 ]]; then
  echo "bench/run-blit.sh: a benchmark failed its check or is missing (see above)" >&2
  exit 1
fi
