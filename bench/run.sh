#!/usr/bin/env bash
# Builds the benchmarks optimised (build/bench), runs every benchmark program
# pinned to one core with five repetitions (those of a program's benchmarks in
# a random order, so that a change in the machine's load while a program runs
# falls on both sides of a comparison), and prints the median CPU time of
# each benchmark (the timed span of those that time themselves: the client's
# start-up spans other processes) with its throughput where it counts bytes,
# then the comparisons: the other side's
# median divided by ours (above 1: we are faster), and the goals (nanoseconds
# or ratios).
#
#   bench/run.sh [core]        (default core 2; BENCH_FILTER narrows the runs)
#
# Then it counts the instructions of one step of the benchmarks that have
# budgets, under callgrind (exact, whatever the core's speed or the machine's
# load: see bench/CountedStep.h), and prints them against pixman at each
# row kernel level and against the budgets stored in bench/budgets.txt.
# BENCH_COUNTS_ONLY=1 skips the timed runs.
#
# Exits non-zero when a build or a run fails, when a benchmark reports an
# error (its check that both sides give the same result or pixels failed),
# when a compared benchmark is missing or when a step's count is over its
# budget.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
core=${1:-2}
out="$build/results"

# The programs: "<tag> <program> [NAME=value ...] [--option ...]", one line a
# run. The tag prefixes the benchmark names of that run; NAME=value settings go
# into its environment, --options to the program.
runs=(
  # The core's effective clock, before and after the rest (see ClockBench.cpp).
  "clock-before bench/clock/clock_bench"
  "rules bench/rules/duo_fan_bench"
  "rules bench/rules/rules_bench"
  "net bench/net/net_bench"
  "net bench/net/replay_bench"
  "net bench/net/dispatch_bench"
  # OpenSSL without AES-NI (CPUID.1:ECX bit 25) and carry-less multiplication
  # (bit 1): its SSSE3 vector-permutation AES.
  "net-noaesni bench/net/net_bench OPENSSL_ia32cap=~0x200000200000000 --benchmark_filter=OpenSsl"
  # ... and without SSSE3 (bit 9) too: its plain table AES.
  "net-tables bench/net/net_bench OPENSSL_ia32cap=~0x200020200000000 --benchmark_filter=OpenSsl"
  "media bench/media/blit_bench"
  # The row-kernel blits at each kernel level, pixman held to the same level
  # in the same process (see BlitBench.cpp); a level the processor lacks has no runs.
  "blit-scalar bench/media/blit_bench --level=scalar"
  "blit-sse2 bench/media/blit_bench --level=sse2"
  "blit-avx2 bench/media/blit_bench --level=avx2"
  "media bench/media/text_bench"
  "media bench/media/midi_convert_bench"
  "media bench/media/pps_codec_bench"
  "media bench/media/gif_decode_bench"
  "scene bench/scene/scene_bench"
  "scene bench/scene/scene_memory_bench"
  "scene bench/scene/present_bench"
  "scene bench/scene/resting_wake_bench"
  "scene-sdl bench/scene/present_bench BENCH_DISPLAY=sdl"
  "table bench/table/table_bench"
  "controls bench/controls/controls_bench"
  "shell bench/shell/startup_bench"
  "platform bench/platform/heap_bench"
  "clock-after bench/clock/clock_bench"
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
for op in AlphaSprite256 AlphaSoft256 Sprites64x100 ColourKey256 Scaled256To384 FadedKeyed256 FadedAlpha256 \
          TurnedNearest256 TurnedSmooth256 Palette256 Frame1024x768 Backdrop1024x768; do
  comparisons+=("media:BM_${op}_Ours media:BM_${op}_Pixman $op vs pixman")
  comparisons+=("media:BM_${op}_Ours media:BM_${op}_Sdl $op vs SDL2")
done
# The wire codec against its floor, one pass of AES-CBC and CRC-32 over the
# same bytes: the ratio is the share of the floor's speed the codec reaches.
for size in 16:16\ B 4096:4\ KB 65536:64\ KB; do
  for compressed in 0:plain 1:compressed; do
    comparisons+=("net:BM_EncodeRequest/${size%%:*}/${compressed%%:*} net:BM_AesCbcCrcEncrypt/${size%%:*} encode ${size#*:} ${compressed#*:} vs AES-CBC+CRC")
    comparisons+=("net:BM_DecodeMessage/${size%%:*}/${compressed%%:*} net:BM_AesCbcCrcDecrypt/${size%%:*} decode ${size#*:} ${compressed#*:} vs AES-CBC+CRC")
  done
done
# The frame and its sprites against the floors memory sets, and the opaque
# copy against memcpy of the same rows (see BlitBench.cpp).
for what in Frame1024x768 Sprites64x100; do
  for floor in Memcpy Store ReadModifyWrite; do
    comparisons+=("media:BM_${what}_Ours media:BM_${what}Floor${floor} $what vs its floor: $floor")
  done
done
for width in 64 1024 1366; do
  comparisons+=("media:BM_OpaqueCopy64x100_Ours_$width media:BM_OpaqueCopy64x100_Memcpy_$width opaque copy, $width-pixel rows, vs memcpy")
done
comparisons+=(
  "media:BM_TextLineCached media:BM_TextLineUncached line of Chinese text: uncached / cached"
  "scene:BM_PresentDirtyRects scene:BM_PresentWholeFrame present headless: whole frame / dirty rects"
  "scene-sdl:BM_PresentDirtyRects scene-sdl:BM_PresentWholeFrame present SDL2: whole frame / dirty rects"
  "table:BM_RealTableRedrawn table:BM_RealFrameCopy the table drawn whole: frame copy / redraw"
  "table:BM_RealTableDiscardFrame table:BM_RealFrameCopy the table's discard frame: frame copy / frame"
  # The same frames with every picture drawn whole, what opaque pictures
  # hide included.
  "table:BM_RealTableRedrawn table:BM_RealTableRedrawnPlain the table drawn whole: the plain way / skipping hidden pixels"
  "table:BM_RealTableDiscardFrame table:BM_RealTableDiscardFramePlain the table's discard frame: the plain way / skipping hidden pixels"
  # What memory sets the table's redraw (the frame copied, the boxes it draws
  # in read and written again), and a plain blend of the same boxes (see
  # TableBench.cpp).
  "table:BM_RealTableRedrawFloor table:BM_RealFrameCopy the table's memory floor: frame copy / floor"
  "table:BM_RealTableDenseFloor table:BM_RealFrameCopy the table's pixels laid out densely: frame copy / floor"
  "table:BM_RealTableRedrawn table:BM_RealTableRedrawFloor the table drawn whole: its memory floor / redraw"
  "table:BM_RealTableRedrawn table:BM_RealTableRedrawMixed the table drawn whole: a plain blend of its boxes / redraw"
  # What the discard's frame is made of: the notification handled alone,
  # and what memory asks of its areas (see TableBench.cpp).
  "table:BM_RealTableDiscardHandled table:BM_RealFrameCopy the discard handled, not drawn: frame copy / handling"
  "table:BM_RealTableDiscardFloor table:BM_RealFrameCopy the discard frame's memory floor: frame copy / floor"
  "table:BM_RealTableDiscardFrame table:BM_RealTableDiscardFloor the discard frame: its memory floor / frame"
  "shell:BM_StartToFirstFrame/iterations:3/manual_time shell:BM_BareWindowFloor/iterations:3/manual_time start-up: bare SDL2 window / client"
  # The share of a replay's load without huge pages that its fresh pages
  # alone take (see ReplayBench.cpp).
  "net:BM_LoadReplay200kEventsWithoutHugePages net:BM_FreshImagePagesWithoutHugePages replay load without huge pages: fresh pages alone / load"
  # ... and of the replay read from start to end (the load and the whole
  # body's inflation), and the same with huge pages.
  "net:BM_LoadAndInflateWholeReplay200kEventsWithoutHugePages net:BM_FreshImagePagesWithoutHugePages whole replay without huge pages: fresh pages alone / read"
  "net:BM_LoadAndInflateWholeReplay200kEventsWithoutHugePages net:BM_LoadAndInflateWholeReplay200kEvents whole replay: with huge pages / without"
)

# The goals, one line each: "ns <benchmark> <most nanoseconds>", "cycles
# <benchmark> <most core cycles>" (nanoseconds times the core's effective
# clock), "most <benchmark>:<counter> <most>" (a counter's median), "ratio
# <ours> <other> <least ratio of other / ours>" or "times <ours> <floor>
# <most ratio of ours / floor>". The 50 ns goal is the
# yes-or-no win test, winning or not: any form the rule word allows
# (BM_WinTest*), the two-player forms (BM_DuoWinForm*) and a win offer refused
# (BM_DuoTestAnyWinWithoutWin). The full check, which fills the detail the
# scoring needs, has a goal of its own.
goals=(
  "ns rules:BM_WinTest 50"
  "ns rules:BM_WinTestWithoutWin 50"
  "ns rules:BM_DuoWinForm 50"
  "ns rules:BM_DuoWinFormWithoutWin 50"
  "ns rules:BM_DuoTestAnyWinWithoutWin 50"
  "ns rules:BM_WinCheckDetail 150"
  "ns rules:BM_WinCheckDetailWithoutWin 150"
  "ns rules:BM_FullFanCount 2000"
  "cycles rules:BM_FullFanCount 5000"
  "ns rules:BM_WinTestCold 150"
  "ns rules:BM_WinTestColdWithoutWin 150"
  "ns rules:BM_DuoWinFormCold 150"
  "ns rules:BM_DuoWinFormColdWithoutWin 150"
  "ns net:BM_EncodeRequest/65536/0 300000"
  "ns net:BM_EncodeRequest/4096/1 60000"
  "ns net:BM_DecodeMessage/4096/1 60000"
  "ns net:BM_LoadReplay200kEvents 20000000"
  "ns net:BM_LoadReplay200kEventsWithoutHugePages 20000000"
  # A long replay read from start to end, without huge pages: 40 ms.
  "ns net:BM_LoadAndInflateWholeReplay200kEventsWithoutHugePages 40000000"
  "ns net:BM_NotificationToHandler/manual_time 48000"
  "ns controls:BM_LayOutChat500Lines 1500000"
  # A chat line with the frame that shows it: 150 us.
  "ns controls:BM_AppendChatLineToFullBox 150000"
  # Any one chat record on the UI thread, a hostile server's too, with the
  # engine's turns after it that remove what it pushed out: 5 ms.
  "ns controls:BM_AppendHostileChatLine 5000000"
  "ratio media:BM_AlphaSprite256_Ours media:BM_AlphaSprite256_Pixman 1.2"
  "ratio media:BM_AlphaSoft256_Ours media:BM_AlphaSoft256_Pixman 1.2"
  "ratio media:BM_Sprites64x100_Ours media:BM_Sprites64x100_Pixman 1.2"
  "ratio media:BM_Frame1024x768_Ours media:BM_Frame1024x768_Pixman 1.2"
  # The client's table at 1366 x 768: drawn whole within 1.8 frame copies, a
  # discard's frame (what changed) within a fifth of one.
  "times table:BM_RealTableRedrawn table:BM_RealFrameCopy 1.8"
  "times table:BM_RealTableDiscardFrame table:BM_RealFrameCopy 0.2"
  # On a 200 % screen: a discard's areas scaled within a fifth of a copy of
  # the scaled picture, the whole table drawn and scaled within 1.2 times
  # drawing it and copying the scaled picture once.
  "times table:BM_ScaledDiscardPresent table:BM_ScaledFrameCopy 0.2"
  "times table:BM_RealTableRedrawnScaled table:BM_RealTableRedrawnAndScaledCopy 1.2"
  # The opaque copy within 1.1 times memcpy of the same rows, at each stride:
  # the two timed in turns within each iteration (see BlitBench.cpp).
  "most media:BM_OpaqueCopy64x100_Paired_64/manual_time:memcpy_ratio 1.1"
  "most media:BM_OpaqueCopy64x100_Paired_1024/manual_time:memcpy_ratio 1.1"
  "most media:BM_OpaqueCopy64x100_Paired_1366/manual_time:memcpy_ratio 1.1"
  # The AVX2 frame within 1.25 times its store floor, in the same process.
  "times blit-avx2:BM_Frame1024x768_Ours_avx2 blit-avx2:BM_Frame1024x768FloorMemcpy_avx2 1.25"
  "ratio media:BM_TextLineCached media:BM_TextLineUncached 10"
  # The most 64 x 64 frames an animated GIF may have, decoded; frames past
  # the budget of their own pixels refused before any is decoded.
  "ns media:BM_DecodeGif64x64x1000 100000000"
  "most media:BM_DecodeGif64x64x1000:peak_MiB 20"
  "ns media:BM_DecodeGifOfFramesPastItsScreen 1000000"
  # 24 MiB taken and freed on another thread of a process that keeps the
  # heap's huge-page reserve: within 2 MiB of it stays resident once the heap
  # is given back (all of it did before).
  "most platform:BM_HeapKeptAfterALargeRelease/1/iterations:1:kept_MiB 2"
  # The client's start-up within 1.3 times a bare window's that loads its
  # fonts and presents as it does, the two started in turns in the same
  # repetition (floor_ratio: ours / floor).
  "most shell:BM_StartToFirstFrame/iterations:3/manual_time:floor_ratio 1.3"
  # The shown client left alone at the table (its lottery entry moving): 0.3
  # per cent of a core, 15 wake-ups a second.
  "most shell:BM_ClientAtRest/iterations:1/manual_time:core_percent 0.3"
  "most shell:BM_ClientAtRest/iterations:1/manual_time:wakeups_per_s 15"
  # ... the same at 200 % on a screen of twice the pixels each way, the
  # display server's work for the scaled presents counted.
  "most shell:BM_ClientAtRestAt200Percent/iterations:1/manual_time:core_percent 0.3"
  "most shell:BM_ClientAtRestAt200Percent/iterations:1/manual_time:wakeups_per_s 15"
  # ... and at the full table after a hand, the settlement shown (its
  # wake-ups below).
  "most shell:BM_ClientAtRestAfterAHand/iterations:1/manual_time:core_percent 0.3"
)
# In each state of a hand that waits for the player and after it (see
# StartupBench.cpp), the client wakes at most 15 times a second, and the
# local game server rests but for the client's requests and its time-outs:
# at most once a second.
for handState in waiting_ doubling_ exchange_ own_turn_ ""; do
  goals+=("most shell:BM_ClientAtRestAfterAHand/iterations:1/manual_time:${handState}wakeups_per_s 15")
  goals+=("most shell:BM_ClientAtRestAfterAHand/iterations:1/manual_time:${handState}server_wakeups_per_s 1")
done

# The blits that go through the row kernels run at each kernel level the
# machine has (blit-<level>:BM_<tile>_Ours_<level>), each beside pixman held
# to the same level in the same process (BM_<tile>_Pixman_<level>): one line
# a level, and the goals that no level is slower than pixman at that level
# and that the AVX2 kernels are twice as fast as pixman's best; the frame,
# whose backdrop copy only memory decides, 1.5 times.
levelTiles=(AlphaSprite256 AlphaSoft256 Sprites64x100 ColourKey256 FadedKeyed256 FadedAlpha256 Frame1024x768)
# The head of a table of the blit cases by level.
level_header() {
  printf '%-10s' level
  printf ' %14s' "${levelTiles[@]}"
  echo
}
for tile in "${levelTiles[@]}"; do
  goals+=("ratio blit-scalar:BM_${tile}_Ours_scalar blit-scalar:BM_${tile}_Pixman_scalar 1")
  goals+=("ratio blit-sse2:BM_${tile}_Ours_sse2 blit-sse2:BM_${tile}_Pixman_sse2 1")
  least=2
  [[ $tile == Frame1024x768 ]] && least=1.5
  goals+=("ratio blit-avx2:BM_${tile}_Ours_avx2 blit-avx2:BM_${tile}_Pixman_avx2 $least")
done

# The counted runs: "<tag> <program> [--option ...]", one line a run, each
# under callgrind, counting one step of each benchmark that has CountTwoSteps.
countRuns=(
  "blit-scalar bench/media/blit_bench --level=scalar"
  "blit-sse2 bench/media/blit_bench --level=sse2"
  "blit-avx2 bench/media/blit_bench --level=avx2"
  "media bench/media/blit_bench --benchmark_filter=Floor|OpaqueCopy"
  "table bench/table/table_bench --benchmark_filter=RealTable|RealFrameCopy|Scaled"
  "scene bench/scene/resting_wake_bench"
  "controls bench/controls/controls_bench --benchmark_filter=AppendChatLineToFullBox|AppendHostileChatLine"
)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSANITIZE=OFF -DBUILD_TESTS=OFF >/dev/null
programs=$(for run in "${runs[@]}"; do read -r _ program _ <<<"$run"; basename "$program"; done | sort -u)
# shellcheck disable=SC2086
cmake --build "$build" --target $programs -j4 >/dev/null

# Every function of ours that uses the 256-bit registers clears their upper
# halves (vzeroupper) before it returns: SSE code that runs after one that
# does not, ours or another library's, is several times slower, which would
# also slow the other side of a comparison.
for program in $programs; do
  path=$(find "$build/bench" -type f -name "$program" | head -n 1)
  objdump -d --no-show-raw-insn -C "$path" | awk -v program="$program" '
    /^[0-9a-f]+ <.*>:$/ { name = $0; wide = 0; cleared = 0; next }
    /ymm/ { wide = 1 }
    /vzeroupper/ { cleared = 1 }
    /\tret/ && wide && !cleared && !(name in told) { told[name] = 1; print program ": no vzeroupper in " name; bad = 1 }
    END { exit bad }' >&2 || { echo "bench/run.sh: an AVX function returns with dirty upper halves" >&2; exit 1; }
done

# The scalar level of the row kernels (BlitRows.cpp, the four *RowScalar)
# is plain scalar code: each a function of its own (not inlined where the
# compiler may still turn it into vector steps) without vector registers,
# or it would be compared with pixman's plain C paths as what it is not.
blit=$(find "$build/bench" -type f -name blit_bench | head -n 1)
if [[ -n $blit ]]; then
  objdump -d --no-show-raw-insn -C "$blit" | awk '
    /^[0-9a-f]+ <.*>:$/ { scalar = match($0, /[A-Za-z]+RowScalar\(/) ? substr($0, RSTART, RLENGTH - 1) : ""; if (scalar) found[scalar] = 1; next }
    scalar && /%[xy]mm/ && !(scalar in told) { told[scalar] = 1; print "blit_bench: vector steps in " scalar; bad = 1 }
    END { if (length(found) != 4) { print "blit_bench: " length(found) " of the 4 scalar row kernels are functions of their own"; bad = 1 }; exit bad }' >&2 ||
    { echo "bench/run.sh: the scalar row kernels are not scalar" >&2; exit 1; }
fi

mkdir -p "$out"
medians="$out/medians.txt"
: >"$medians"
failed=0
[[ -n ${BENCH_COUNTS_ONLY:-} ]] && runs=()
for run in "${runs[@]}"; do
  read -r tag program rest <<<"$run"
  settings=()
  options=()
  for word in $rest; do
    if [[ $word == --* ]]; then options+=("$word"); else settings+=("$word"); fi
  done
  # The clock runs read the core itself: a filter of the others never narrows them.
  [[ -n ${BENCH_FILTER:-} && $tag != clock-* ]] && options+=("--benchmark_filter=$BENCH_FILTER")
  # JSON, not CSV: the CSV writer takes its columns from the first benchmark
  # to finish and aborts at a counter a later one adds, and with the order
  # shuffled a program whose benchmarks count different things would fail at
  # random.
  json="$out/$tag-$(basename "$program").json"
  log="$out/$tag-$(basename "$program").log"
  echo "running $tag: $program $rest" >&2
  if ! env "${settings[@]}" taskset -c "$core" "$build/$program" --benchmark_repetitions=5 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "${options[@]}" \
    --benchmark_out="$json" --benchmark_out_format=json >"$log" 2>&1; then
    cat "$log" >&2
    echo "bench/run.sh: $program failed" >&2
    exit 1
  fi
  # The median rows, CPU time in nanoseconds (the timed span of manually
  # timed benchmarks, in the real-time column); error rows as ERROR; the
  # memory benchmark's counters (kilobytes), the clock's GHz or the bytes a
  # second after the time; then the counters goals read (the resting client,
  # the start-up paired with its floor, a decode's peak and what the heap
  # keeps), each a figure of its own.
  python3 - "$tag" "$json" >>"$medians" <<'EOF'
import json, re, sys

tag, path = sys.argv[1], sys.argv[2]
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
failed = set()
text = open(path).read()
# A filter that matches none of a program's benchmarks leaves the file empty.
for run in json.loads(text)["benchmarks"] if text.strip() else []:
    name = re.sub(r"_(median|mean|stddev|cv)$", "", run["name"])
    if run.get("error_occurred"):
        if name not in failed:
            failed.add(name)
            print(f"{tag}:{name} ERROR")
            print(f"{tag}:{name}: {run.get('error_message', '')}", file=sys.stderr)
        continue
    if run.get("aggregate_name") != "median":
        continue
    time = run["real_time"] if name.endswith("/manual_time") else run["cpu_time"]
    extra = ""
    if "scene_kB" in run:
        extra = f"  (scene {run['scene_kB']:.0f} kB, process {run['process_kB']:.0f} kB)"
    if "GHz" in run:
        extra = f"  ({run['GHz']:.2f} GHz)"
    if "bytes_per_second" in run:
        extra = f"  ({run['bytes_per_second'] / 1e6:.1f} MB/s)"
    print(f"{tag}:{name} {time * scale[run['time_unit']]:.1f}{extra}")
    # Those of a watched state carry its name before the counter's (doubling_wakeups_per_s).
    counted = ("core_percent", "client_percent", "display_percent", "page_percent", "wakeups_per_s",
               "preemptions_per_s", "resident_mb", "floor_ratio", "peak_MiB", "kept_MiB", "memcpy_ratio")
    for counter in sorted(key for key in run if key.endswith(counted)):
        print(f"{tag}:{name}:{counter} {run[counter]:.2f}")
EOF
done

median() { awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print "MISSING" }' "$medians"; }

# The timed report, unless only the instructions are counted.
timed_report() {

echo
echo "Median CPU time of 5 repetitions, pinned to core $core ($(date -u '+%Y-%m-%d %H:%M UTC'))"
printf '%-48s %14s\n' benchmark "ns"
while read -r name value rest; do
  printf '%-48s %14s %s\n' "$name" "$value" "$rest"
  [[ $value == ERROR ]] && failed=1
done <"$medians"
# Figures in nanoseconds follow the clock; ratios taken within one run do not.
clock() { awk -v name="$1" '$1 == name { gsub(/[()]/, "", $3); print $3 }' "$medians"; }
echo "Effective clock of core $core: $(clock clock-before:BM_DependentAdditions) GHz before the runs," \
  "$(clock clock-after:BM_DependentAdditions) GHz after"
# Cycles are counted at the clock read just before the runs: the rules
# benchmarks, the only ones with a goal in cycles, run right after it.
ghz=$(clock clock-before:BM_DependentAdditions)

echo
# other / ours for two medians; FAILED when either is missing or failed.
ratio() {
  local a b
  a=$(median "$1")
  b=$(median "$2")
  if [[ $a =~ ^[0-9.]+$ && $b =~ ^[0-9.]+$ ]]; then awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }'; else echo FAILED; fi
}

# blit_bench names the level its plain runs (BM_<tile>_Ours) took.
level=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["context"].get("row_kernel_level", ""))' \
  "$out/media-blit_bench.json" 2>/dev/null || true)
echo "Blits by row kernel level (pixman at that level / ours; the BM_*_Ours runs took ${level:-no level})"
level_header
for level in scalar sse2 avx2; do
  [[ $(median "blit-$level:BM_${levelTiles[0]}_Ours_$level") == MISSING ]] && continue
  printf '%-10s' "$level"
  for tile in "${levelTiles[@]}"; do printf ' %14s' "$(ratio "blit-$level:BM_${tile}_Ours_$level" "blit-$level:BM_${tile}_Pixman_$level")"; done
  echo
done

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
echo "Goals"
printf '%-66s %12s %10s %6s\n' goal value limit met
for line in "${goals[@]}"; do
  read -r kind first second third <<<"$line"
  if [[ $kind == ns || $kind == most ]]; then
    unit=""
    [[ $kind == ns ]] && unit="ns, "
    label="$first (${unit}at most)"
    value=$(median "$first")
    limit=$second
    [[ $value =~ ^[0-9.]+$ ]] || value=FAILED
    test='v <= l'
  elif [[ $kind == cycles ]]; then
    label="$first (cycles, at most)"
    value=$(median "$first")
    limit=$second
    if [[ $value =~ ^[0-9.]+$ && $ghz =~ ^[0-9.]+$ ]]; then
      value=$(awk -v ns="$value" -v ghz="$ghz" 'BEGIN { printf "%.0f", ns * ghz }')
    else
      value=FAILED
    fi
    test='v <= l'
  else
    # A processor without AVX2 has no such runs.
    [[ $first == *_Ours_avx2 && $(median "$first") == MISSING ]] && continue
    if [[ $kind == times ]]; then
      label="${first#*:} / ${second#*:} (at most)"
      value=$(ratio "$second" "$first")
      test='v <= l'
    else
      label="${second#*:} / ${first#*:} (at least)"
      value=$(ratio "$first" "$second")
      test='v >= l'
    fi
    limit=$third
  fi
  if [[ $value == FAILED ]]; then
    [[ -n ${BENCH_FILTER:-} ]] && continue
    met=FAILED
    failed=1
  else
    met=$(awk -v v="$value" -v l="$limit" "BEGIN { print ($test) ? \"yes\" : \"no\" }")
  fi
  printf '%-66s %12s %10s %6s\n' "$label" "$value" "$limit" "$met"
done

}
[[ -z ${BENCH_COUNTS_ONLY:-} ]] && timed_report

# The instruction counts: each counted run under callgrind, which writes a
# part named after each counted step's benchmark.
counts="$out/counts.txt"
: >"$counts"
for run in "${countRuns[@]}"; do
  read -r tag program options <<<"$run"
  [[ -n ${BENCH_FILTER:-} ]] && options="$options --benchmark_filter=$BENCH_FILTER"
  parts="$out/callgrind-$tag"
  rm -rf "$parts"
  mkdir -p "$parts"
  echo "counting $tag: $program $options" >&2
  # shellcheck disable=SC2086
  if ! BENCH_COUNT=1 valgrind --tool=callgrind --trace-children=yes --collect-atstart=no \
    --callgrind-out-file="$parts/out.%p" "$build/$program" $options >"$parts/log" 2>&1; then
    cat "$parts/log" >&2
    echo "bench/run.sh: $program failed under callgrind" >&2
    exit 1
  fi
  awk -v tag="$tag" '/^desc: Trigger: Client Request: / { name = $5 } /^summary: / && name { print tag ":" name, $2; name = "" }' \
    "$parts"/out.* >>"$counts"
done
count() { awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print "MISSING" }' "$counts"; }

echo
echo "Instructions of one step (callgrind), pixman at the same level / ours"
level_header
for level in scalar sse2 avx2; do
  [[ $(count "blit-$level:BM_${levelTiles[0]}_Ours_$level") == MISSING ]] && continue
  least=0
  [[ $level == avx2 ]] && least=2
  printf '%-10s' "$level"
  for tile in "${levelTiles[@]}"; do
    ours=$(count "blit-$level:BM_${tile}_Ours_$level")
    theirs=$(count "blit-$level:BM_${tile}_Pixman_$level")
    if [[ $ours =~ ^[0-9]+$ && $theirs =~ ^[0-9]+$ ]]; then
      cell=$(awk -v a="$ours" -v b="$theirs" -v l="$least" 'BEGIN { printf "%.2f%s", b / a, (b / a >= l) ? "" : "!" }')
      [[ $cell == *! ]] && failed=1
    else
      cell=MISSING
      [[ -z ${BENCH_FILTER:-} ]] && failed=1
    fi
    printf ' %14s' "$cell"
  done
  echo
done
echo "(the goal: at least 2 at AVX2; ! marks a cell below it)"

# The budgets: each counted step within 1 % of its stored figure. A step
# that now takes fewer instructions is met; lower its figure in
# bench/budgets.txt with the change that made it cheaper.
echo
echo "Instruction budgets (bench/budgets.txt)"
printf '%-58s %12s %12s %8s %6s
' step counted budget ratio met
while read -r name budget; do
  [[ -z $name || $name == \#* ]] && continue
  value=$(count "$name")
  if [[ $value =~ ^[0-9]+$ ]]; then
    r=$(awk -v v="$value" -v b="$budget" 'BEGIN { printf "%.3f", v / b }')
    met=$(awk -v r="$r" 'BEGIN { print (r <= 1.01) ? "yes" : "no" }')
  else
    [[ -n ${BENCH_FILTER:-} ]] && continue
    r=-
    met=FAILED
  fi
  [[ $met != yes ]] && failed=1
  printf '%-58s %12s %12s %8s %6s
' "$name" "$value" "$budget" "$r" "$met"
done <"$root/bench/budgets.txt"

if [[ $failed -ne 0 ]]; then
  echo "bench/run.sh: a benchmark failed its check or is missing (see above)" >&2
  exit 1
fi
