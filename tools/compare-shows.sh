#!/usr/bin/env bash
# Shows that a change left the show as it was: builds the program of git
# commit REF in a temporary worktree, plays the same ten seeded headless shows
# (1 to 20 tickets, the automatic operator) with it and with this checkout's
# build, and compares each show's cue log, recording, exit.png, audio track and
# state stream byte for byte. One line per show and file; status 1 when
# anything differs or a show did not end normally, 2 when nothing could be
# compared (a bad REF, a failed build).
#   tools/compare-shows.sh [--state-differs] REF [NEW_BUILD_DIR]
# --state-differs: a changed state stream is reported but does not fail.
# NEW_BUILD_DIR defaults to build/ of this checkout; it is brought up to date
# first (the program and its sound pack). CMAKE_BUILD_PARALLEL_LEVEL sets the
# build jobs (default 2).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { echo "usage: tools/compare-shows.sh [--state-differs] REF [NEW_BUILD_DIR]" >&2; exit 2; }

state_differs=0
if [[ "${1:-}" == "--state-differs" ]]; then state_differs=1; shift; fi
(($# >= 1 && $# <= 2)) || usage
ref="$1"
new_build="$(realpath -m "${2:-$top/build}")"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}"

commit="$(git -C "$top" rev-parse --verify --quiet "$ref^{commit}")" ||
  { echo "compare-shows: '$ref' is not a commit" >&2; exit 2; }

# The shows: ticket count and seed (the virtual clock's start, ms).
counts=(1 1 4 4 4 12 12 20 20 20)
seeds=(1 86399500 2 3600000 47011 7 43200000 11 29999 64800123)
# The files each show writes, compared in this order.
files=(cues.txt show.gif shots/exit.png show.wav state.jsonl)

work="$(mktemp -d)"
ref_src="$work/ref-src"
ref_build="$work/ref-build"
cleanup() {
  if [[ -d "$ref_src" ]]; then git -C "$top" worktree remove --force "$ref_src" || true; fi
  git -C "$top" worktree prune || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Builds the program and its sound pack (without the pack the audio track is
# silence and its comparison says nothing); the log is shown on failure.
build() {
  local src="$1" dir="$2" log="$3"
  local targets=(tahlos)
  grep -qs tahlos_sound_pack "$src/CMakeLists.txt" "$src"/cmake/*.cmake && targets+=(tahlos_sound_pack)
  if ! cmake --build "$dir" --target "${targets[@]}" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "compare-shows: building $dir failed" >&2
    exit 2
  fi
}

start=$SECONDS
echo "compare-shows: REF $(git -C "$top" log -1 --format='%h %s' "$commit")" >&2
echo "compare-shows: NEW $new_build (the working tree of $top)" >&2

# The new program: this checkout, configured if need be and brought up to date.
"$top/tools/setup.sh" "$new_build"
build "$top" "$new_build" "$work/new-build.log"

# The program of REF, in a worktree of its own. ccache may reuse an earlier
# build of the same sources in another temporary folder.
git -C "$top" worktree add --detach --quiet "$ref_src" "$commit"
echo "compare-shows: building REF" >&2
cmake -S "$ref_src" -B "$ref_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAHLOS_WERROR=OFF \
  >"$work/ref-configure.log" 2>&1 || { cat "$work/ref-configure.log" >&2; exit 2; }
CCACHE_BASEDIR="$work" CCACHE_NOHASHDIR=1 build "$ref_src" "$ref_build" "$work/ref-build.log"
echo "compare-shows: built in $((SECONDS - start)) s" >&2

# Plays one headless show in folder DIR with program BIN on DIR/tickets.bin;
# every file it writes is in DIR. Prints the exit status.
play() {
  local bin="$1" dir="$2" count="$3" seed="$4"; shift 4
  local status=0
  mkdir -p "$dir/shots"
  (cd "$dir" &&
    env TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED="$seed" TAHLOS_RESUME=no \
      TAHLOS_JOURNAL=journal TAHLOS_DRIVE_D="$top/assets" TAHLOS_CUELOG=cues.txt \
      TAHLOS_RECORD=show.gif TAHLOS_SHOTS=shots TAHLOS_AUDIO=show.wav TAHLOS_STATE=state.jsonl \
      timeout 120 "$bin" "$count" tickets.bin "$@" </dev/null >stdout 2>stderr) || status=$?
  echo "$status"
}

failed=0 state_changed=0
for i in "${!counts[@]}"; do
  n=$((i + 1)) count="${counts[$i]}" seed="${seeds[$i]}"
  show="$work/show$n"
  name="$(printf 'show %2d (%2d tickets, seed %8s)' "$n" "$count" "$seed")"

  # The tickets: made once by REF's init, the same file for both shows. The
  # compared shows are played without init, whose tickets take random numbers
  # that the titles' animation would otherwise get.
  status="$(play "$ref_build/tahlos" "$show/init" "$count" "$seed" init)"
  if [[ "$status" != 0 || ! -s "$show/init/tickets.bin" ]]; then
    echo "compare-shows: $name: init ended with status $status:" >&2
    tail -n 5 "$show/init/stderr" >&2
    exit 2
  fi
  for side in ref new; do
    mkdir -p "$show/$side"
    cp "$show/init/tickets.bin" "$show/$side/tickets.bin"
  done

  ref_status="$(play "$ref_build/tahlos" "$show/ref" "$count" "$seed")"
  new_status="$(play "$new_build/tahlos" "$show/new" "$count" "$seed")"
  for side in ref new; do
    side_status="${side}_status"
    if [[ "${!side_status}" != 0 ]]; then
      echo "$name  $side ended with status ${!side_status}"
      tail -n 3 "$show/$side/stderr" | sed 's/^/    /'
      failed=1
    fi
  done

  for f in "${files[@]}"; do
    missing=""
    [[ -f "$show/ref/$f" ]] || missing+=" ref"
    [[ -f "$show/new/$f" ]] || missing+=" new"
    if [[ -n "$missing" ]]; then
      result="DIFFERS (not written by:$missing)"
    elif (cd "$show" && cmp -s "ref/$f" "new/$f"); then
      result=same
    else
      result="DIFFERS ($(cd "$show" && cmp "ref/$f" "new/$f" 2>&1 || true))"
    fi
    if [[ "$result" != same ]]; then
      if [[ "$f" == state.jsonl ]] && ((state_differs)); then
        result+=" - allowed by --state-differs"
        state_changed=1
      else
        failed=1
      fi
    fi
    printf '%s  %-15s %s\n' "$name" "$f" "$result"
  done
done

if ((failed)); then
  echo "compare-shows: the shows of REF and NEW differ ($((SECONDS - start)) s)" >&2
  exit 1
fi
aside=""
((state_changed)) && aside=", apart from the state stream"
echo "compare-shows: REF and NEW play the same shows$aside ($((SECONDS - start)) s)" >&2
