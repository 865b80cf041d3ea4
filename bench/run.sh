#!/usr/bin/env bash
# Builds the benchmarks optimised (build/bench), runs every benchmark program
# pinned to one core with five repetitions, and prints the median CPU time of
# each benchmark, then the comparisons: the other side's median divided by
# ours (above 1: we are faster), and the goals in nanoseconds.
#
#   bench/run.sh [core]        (default core 2; BENCH_FILTER narrows the runs)
#
# Exits non-zero when a build or a run fails, when a benchmark reports an
# error (its check that both sides give the same result failed) or when a
# compared benchmark is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
core=${1:-2}
out="$build/results"

# The programs: "<tag> <program> [NAME=value ...] [--option ...]", one line a
# run. The tag prefixes the benchmark names of that run; NAME=value settings go
# into its environment, --options to the program.
runs=(
  "rules bench/rules/duo_fan_bench"
  "rules bench/rules/rules_bench"
  "net bench/net/net_bench"
  # OpenSSL without AES-NI (CPUID.1:ECX bit 25) and carry-less multiplication
  # (bit 1): its SSSE3 vector-permutation AES.
  "net-noaesni bench/net/net_bench OPENSSL_ia32cap=~0x200000200000000 --benchmark_filter=OpenSsl"
  # ... and without SSSE3 (bit 9) too: its plain table AES.
  "net-tables bench/net/net_bench OPENSSL_ia32cap=~0x200020200000000 --benchmark_filter=OpenSsl"
)

# The comparisons: "<ours> <other> <label>", one line each.
comparisons=(
  "net:BM_Crc32/64 net:BM_ZlibCrc32/64 CRC-32 64 B, carry-less multiply, vs zlib"
  "net:BM_Crc32/1024 net:BM_ZlibCrc32/1024 CRC-32 1 KB, carry-less multiply, vs zlib"
  "net:BM_Crc32/65536 net:BM_ZlibCrc32/65536 CRC-32 64 KB, carry-less multiply, vs zlib"
  "net:BM_Crc32Table/64 net:BM_ZlibCrc32/64 CRC-32 64 B, tables, vs zlib"
  "net:BM_Crc32Table/1024 net:BM_ZlibCrc32/1024 CRC-32 1 KB, tables, vs zlib"
  "net:BM_Crc32Table/65536 net:BM_ZlibCrc32/65536 CRC-32 64 KB, tables, vs zlib"
  "net:BM_AesCall/16 net:BM_OpenSslEcbCall/16 AES call with key 16 B vs OpenSSL AES-NI"
  "net:BM_AesCall/256 net:BM_OpenSslEcbCall/256 AES call with key 256 B vs OpenSSL AES-NI"
  "net:BM_AesBulk/4096 net:BM_OpenSslEcbBulk/4096 AES 4 KB vs OpenSSL AES-NI"
  "net:BM_AesCall/16 net-noaesni:BM_OpenSslEcbCall/16 AES call with key 16 B vs OpenSSL vector-permute"
  "net:BM_AesCall/256 net-noaesni:BM_OpenSslEcbCall/256 AES call with key 256 B vs OpenSSL vector-permute"
  "net:BM_AesBulk/4096 net-noaesni:BM_OpenSslEcbBulk/4096 AES 4 KB vs OpenSSL vector-permute"
  "net:BM_AesCall/16 net-tables:BM_OpenSslEcbCall/16 AES call with key 16 B vs OpenSSL tables"
  "net:BM_AesCall/256 net-tables:BM_OpenSslEcbCall/256 AES call with key 256 B vs OpenSSL tables"
  "net:BM_AesBulk/4096 net-tables:BM_OpenSslEcbBulk/4096 AES 4 KB vs OpenSSL tables"
)

# The goals: "<benchmark> <most nanoseconds>", one line each. The 50 ns goal
# is the yes-or-no win test, winning or not: any form the rule word allows
# (BM_WinTest*), the two-player forms (BM_DuoWinForm*) and a win offer refused
# (BM_DuoTestAnyWinWithoutWin). The full check, which fills the detail the
# scoring needs, has a goal of its own.
goals=(
  "rules:BM_WinTest 50"
  "rules:BM_WinTestWithoutWin 50"
  "rules:BM_DuoWinForm 50"
  "rules:BM_DuoWinFormWithoutWin 50"
  "rules:BM_DuoTestAnyWinWithoutWin 50"
  "rules:BM_WinCheckDetail 150"
  "rules:BM_WinCheckDetailWithoutWin 150"
  "rules:BM_FullFanCount 2000"
)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
programs=$(for run in "${runs[@]}"; do read -r _ program _ <<<"$run"; basename "$program"; done | sort -u)
# shellcheck disable=SC2086
cmake --build "$build" --target $programs -j4 >/dev/null

mkdir -p "$out"
medians="$out/medians.txt"
: >"$medians"
failed=0
for run in "${runs[@]}"; do
  read -r tag program rest <<<"$run"
  settings=()
  options=()
  for word in $rest; do
    if [[ $word == --* ]]; then options+=("$word"); else settings+=("$word"); fi
  done
  [[ -n ${BENCH_FILTER:-} ]] && options+=("--benchmark_filter=$BENCH_FILTER")
  csv="$out/$tag-$(basename "$program").csv"
  log="$out/$tag-$(basename "$program").log"
  echo "running $tag: $program $rest" >&2
  if ! env "${settings[@]}" taskset -c "$core" "$build/$program" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "${options[@]}" \
    --benchmark_out="$csv" --benchmark_out_format=csv >"$log" 2>&1; then
    cat "$log" >&2
    echo "bench/run.sh: $program failed" >&2
    exit 1
  fi
  # The median rows, CPU time in nanoseconds; error rows as ERROR.
  awk -F, -v tag="$tag" '
    function ns(value, unit) { return unit == "us" ? value * 1e3 : unit == "ms" ? value * 1e6 : unit == "s" ? value * 1e9 : value }
    /^"?BM_|^"/ {
      name = $1; gsub(/"/, "", name)
      if ($9 == "true") {
        if (!(name in failed)) { failed[name] = 1; print tag ":" name, "ERROR"; print tag ":" name ": " $10 > "/dev/stderr" }
        next
      }
      if (name !~ /_median$/) next
      sub(/_median$/, "", name)
      printf "%s:%s %.1f\n", tag, name, ns($4, $5)
    }' "$csv" >>"$medians"
done

median() { awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print "MISSING" }' "$medians"; }

echo
echo "Median CPU time of 5 repetitions, pinned to core $core ($(date -u '+%Y-%m-%d %H:%M UTC'))"
printf '%-48s %14s\n' benchmark "ns"
while read -r name value; do
  printf '%-48s %14s\n' "$name" "$value"
  [[ $value == ERROR ]] && failed=1
done <"$medians"

echo
echo "Comparisons (other / ours; above 1: ours is faster)"
printf '%-58s %12s %12s %8s\n' comparison "ours ns" "other ns" ratio
for line in "${comparisons[@]}"; do
  read -r ours other label <<<"$line"
  a=$(median "$ours")
  b=$(median "$other")
  if [[ $a =~ ^[0-9.]+$ && $b =~ ^[0-9.]+$ ]]; then
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')
  elif [[ -n ${BENCH_FILTER:-} && ($a == MISSING || $b == MISSING) ]]; then
    continue
  else
    ratio="FAILED"
    failed=1
  fi
  printf '%-58s %12s %12s %8s\n' "$label" "$a" "$b" "$ratio"
done

echo
echo "Goals"
printf '%-48s %12s %10s %6s\n' benchmark "median ns" "goal ns" met
for line in "${goals[@]}"; do
  read -r name limit <<<"$line"
  value=$(median "$name")
  if [[ $value =~ ^[0-9.]+$ ]]; then
    met=$(awk -v v="$value" -v l="$limit" 'BEGIN { print v <= l ? "yes" : "no" }')
  elif [[ -n ${BENCH_FILTER:-} && $value == MISSING ]]; then
    continue
  else
    met="FAILED"
    failed=1
  fi
  printf '%-48s %12s %10s %6s\n' "$name" "$value" "$limit" "$met"
done

if [[ $failed -ne 0 ]]; then
  echo "bench/run.sh: a benchmark failed its check or is missing (see above)" >&2
  exit 1
fi
