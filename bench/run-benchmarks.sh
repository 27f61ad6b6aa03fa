#!/usr/bin/env bash
# Speed figures of the show, printed as a small table (no pass or fail):
#   headless: a 20-ticket show with the automatic operator and a fixed seed,
#             wall time over several runs and show time per wall time
#             (goal: at least 5000 x real time);
#   kernel:   the drum's arcs, a pie slice and GetImage, each beside a
#             memset or memcpy of the same bytes and its goal (each the
#             least of 15 repetitions, interleaved at random);
#   window:   (under a private Xvfb, played with xdotool) frames per second
#             while the show animates at scales 1 to 3 and fullscreen (goal:
#             the display's rate, 60 +- 1), start to first frame, CPU while
#             paused, click to STOP sign without and with a window manager
#             (goal: median under 10 ms), peak memory; frames and clicks
#             also on a minimal SDL2 window presenting the same way;
#   sound:    (under xvfb-run, SDL's disk audio driver) a cue named while its
#             channel is idle to its first sample at the device, from the trace;
#   web:      a whole show's states through the web server to 100, 1000 and
#             5000 stream clients on loopback: publish to arrival at the last
#             (median, p99; goal at 5000: p99 < 50 ms) beside plain writes to
#             as many sockets, bytes per client (goal < 100 KB), memory per
#             connection, the server's CPU; the window's frames with 5000
#             clients are among the window figures.
#   frame gap: (under a private Xvfb, SDL's disk audio driver) the largest gap
#             between frames inside an animation and the peak memory, without
#             and with a 10-minute 96 kHz operator file for the first title
#             (goals: at most 50 ms, under 100 MB more);
#   mqtt:     the show's changes from a studio broker bridged to edge brokers
#             to 1,000, 10,000 and 20,000 simulated viewers on loopback, then
#             20,000 over eight edges (goal: p99 under 500 ms, none lost or
#             out of order), the brokers' memory per connection.
#   side by side: the same changes at the same pace to 1,000 to 20,000
#             viewers through the show's web server and through the brokers
#             (bench/side-by-side.sh): latency to the last viewer, the show
#             machine's CPU and the brokers' CPU.
# Usage: bench/run-benchmarks.sh [BUILD_DIR]   (default: build, RelWithDebInfo)
# RUNS (headless runs, default 7), CLICKS (default 40) and PAUSE_SECONDS
# (default 10) may be set in the environment.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
runs="${RUNS:-7}"
clicks="${CLICKS:-40}"
pause_seconds="${PAUSE_SECONDS:-10}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(tahlos)
if grep -q '^benchmark_DIR:PATH=/' "$build/CMakeCache.txt"; then targets+=(bench_kernel bench_window bench_floor_window bench_web bench_frame_gap bench_mqtt_fanout); fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
build="$(cd "$build" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# --- headless show
walls=()
show_ms=0
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  (cd "$work" && TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED=42 TAHLOS_CUELOG=cues.txt \
    "$build/tahlos" 20 tickets.bin init >/dev/null)
  end=$(date +%s%N)
  walls+=($(((end - start) / 1000)))
  show_ms=$(tail -n 1 "$work/cues.txt" | cut -f1)
done
sorted=($(printf '%s\n' "${walls[@]}" | sort -n))
min_us=${sorted[0]}
median_us=${sorted[$((runs / 2))]}
awk -v min="$min_us" -v med="$median_us" -v show="$show_ms" -v runs="$runs" 'BEGIN {
  printf "headless: 20-ticket show, wall   median %6.1f ms   (min %.1f, %d runs)\n", med / 1000, min / 1000, runs
  printf "headless: show time / wall time  %6.0f x     (%.1f s of show in %.1f ms)\n", show * 1000 / med, show / 1000, med / 1000
}'

# --- kernel
if [[ -x "$build/bench/bench_kernel" ]]; then
  "$build/bench/bench_kernel" --benchmark_filter='Drum|R100|GetImage' --benchmark_min_time=0.1 \
    --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true 2>/dev/null |
    sed -n '/^case /,/^$/p' | sed '/^$/d; s/^/kernel: /'
fi

# --- window
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "window: skipped (needs Xvfb and xdotool)"
elif [[ ! -x "$build/bench/bench_window" ]]; then
  echo "window: skipped (bench_window was not built: Google Benchmark not found by CMake)"
else
  "$build/bench/bench_window" "$build/tahlos" "$build/bench/bench_floor_window" "$clicks" "$pause_seconds"
fi

# --- sound
if ! command -v xvfb-run >/dev/null; then
  echo "sound: skipped (needs xvfb-run)"
else
  (cd "$work" && timeout -s INT 40 xvfb-run -a env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" \
    TAHLOS_TRACE="$work/sound-trace.txt" TAHLOS_OPERATOR=auto TAHLOS_SCALE=1 \
    "$build/tahlos" 20 sound-tickets.bin init >/dev/null 2>&1) || true
  awk '$2 == "sound-named" { named[$3] = $1 }
       $2 == "sound-out" && ($3 in named) { print $1 - named[$3] }' "$work/sound-trace.txt" | sort -n |
    awk '{ v[NR] = $1 } END {
      if (NR == 0) { print "sound: no cue was heard"; exit }
      printf "sound: cue to first sample at the device   median %5.1f ms   (worst %.1f, %d cues on an idle channel)\n", v[int((NR + 1) / 2)], v[NR], NR
    }'
fi

# --- web
if [[ -x "$build/bench/bench_web" ]]; then
  (cd "$work" && "$build/bench/bench_web")
else
  echo "web: skipped (bench_web was not built: Google Benchmark not found by CMake)"
fi

# --- MQTT fan-out through bridged brokers
if [[ -x "$build/bench/bench_mqtt_fanout" ]] && command -v mosquitto >/dev/null; then
  "$build/bench/bench_mqtt_fanout"
  EDGES=8 "$build/bench/bench_mqtt_fanout" 20000
else
  echo "mqtt fan-out: skipped (needs mosquitto and bench_mqtt_fanout)"
fi

# --- the web server and the brokers side by side
"$top/bench/side-by-side.sh" "$build"

# --- frame gap with a long operator file
if [[ -x "$build/bench/bench_frame_gap" ]] && command -v Xvfb >/dev/null; then
  "$build/bench/bench_frame_gap" "$build/tahlos" 14 2
else
  echo "frame gap: skipped (needs Xvfb and bench_frame_gap)"
fi
