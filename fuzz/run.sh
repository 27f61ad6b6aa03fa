#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for SECONDS (default 10).
# New inputs go to build-fuzz/corpus/<target>; the seeds in fuzz/corpus stay
# as committed. A crash is saved as build-fuzz/crash-* and fails the run.
#   fuzz/run.sh [SECONDS [TARGET...]]     targets: tickets template script journal sound endpoint
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(tickets template script journal sound endpoint)
build="${TAHLOS_FUZZ_BUILD:-$top/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzzing skipped (tools/setup.sh --tests installs it)" >&2
  exit 0
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAHLOS_FUZZ=ON -DTAHLOS_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tahlos_fuzzers

for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  log="$build/fuzz_$target.log"
  if ! (cd "$build" && ./"fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          "corpus/$target" "$top/fuzz/corpus/$target") >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: $target failed; the input is in $build (crash-*), the log in $log" >&2
    exit 1
  fi
  echo "fuzz: $target: $(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)s, no failure"
done
