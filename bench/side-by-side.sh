#!/usr/bin/env bash
# The show's changes to N viewers at home two ways, in the same run and at
# the same N, pace and message count: through the show's own web server
# (bench_web, N stream clients) and through the studio broker bridged to
# edge brokers (bench_mqtt_fanout, N simulated viewers), once with one edge
# and once with EDGES edges. The MQTT messages take the mean size of the web
# server's patches. Printed as one table:
#   median, p99   publish (due time) to arrival at the last of the N viewers,
#                 over the messages that arrived everywhere
#   arrived       messages that reached all N viewers, of those sent
#   show CPU      the show machine's share: the web server's threads, or the
#                 MQTT publisher alone (the brokers run elsewhere when live),
#                 ms over the publishing and % of one core
#   brokers CPU   the studio and edge brokers together, the same way
# Usage: bench/side-by-side.sh [BUILD_DIR] [N ...]   (default: build;
# 1000 5000 10000 20000). MESSAGES (default 100), RATE (default 13 a second,
# the busiest second of a seeded show) and EDGES (default 8) may be set in
# the environment. Each bench bounds its own loops in count and in time.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1000 5000 10000 20000)
export MESSAGES="${MESSAGES:-100}" RATE="${RATE:-13}"
edge_counts=(1)
[[ "${EDGES:-8}" == 1 ]] || edge_counts+=("${EDGES:-8}")

if [[ ! -x "$build/bench/bench_web" || ! -x "$build/bench/bench_mqtt_fanout" ]] || ! command -v mosquitto >/dev/null; then
  echo "side by side: skipped (needs bench_web, bench_mqtt_fanout and mosquitto)"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
lines="$work/lines"
: >"$lines"

# The side-by-side line of a bench's output for n viewers (the MQTT bench
# also prints its floor of one viewer).
pick() { awk -v n="$1" '$1 == "side-by-side:" && $3 == n' "$2" | tail -n 1; }

for n in "${sizes[@]}"; do
  (cd "$work" && "$build/bench/bench_web" "$n") >"$work/web.out" 2>"$work/web.err"
  web="$(pick "$n" "$work/web.out")"
  if [[ -z "$web" ]]; then
    echo "web $n - - - - - - - - $(tail -n 1 "$work/web.err")" >>"$lines"
  else
    echo "${web#side-by-side: }" >>"$lines"
  fi
  bytes="$(awk '{ print $5 }' <<<"${web#side-by-side: }")"
  [[ "$bytes" =~ ^[0-9]+$ ]] || bytes=256
  for e in "${edge_counts[@]}"; do
    EDGES="$e" PAYLOAD="$bytes" "$build/bench/bench_mqtt_fanout" "$n" >"$work/mqtt.out" 2>"$work/mqtt.err"
    mqtt="$(pick "$n" "$work/mqtt.out")"
    if [[ -z "$mqtt" ]]; then
      echo "mqtt-$e $n - - - - - - - - $(tail -n 1 "$work/mqtt.err")" >>"$lines"
    else
      echo "${mqtt#side-by-side: }" >>"$lines"
    fi
  done
done

echo "side by side: $MESSAGES changes at $RATE a second to N viewers on loopback, one machine"
awk '
  BEGIN {
    printf "%7s  %-16s %6s %10s %10s %9s %17s %17s\n", "viewers", "path", "bytes", "median ms", "p99 ms",
           "arrived", "show CPU", "brokers CPU"
  }
  function cpu(ms, wall) { return sprintf("%6.0f ms %4.1f%%", ms, wall > 0 ? 100 * ms / wall : 0) }
  {
    path = $1 == "web" ? "web server" : $1 ~ /^mqtt-1$/ ? "MQTT, 1 edge" : "MQTT, " substr($1, 6) " edges"
    if ($3 == "-") {
      rest = ""
      for (i = 11; i <= NF; ++i) rest = rest " " $i
      printf "%7s  %-16s  did not finish:%s\n", $2, path, rest
      next
    }
    brokers = $1 == "web" ? sprintf("%17s", "-") : sprintf("%17s", cpu($10, $11))
    printf "%7s  %-16s %6s %10.2f %10.2f %4d/%-4d %17s %s\n", $2, path, $5, $7, $8, $4, $3, cpu($9, $11), brokers
  }' "$lines"
