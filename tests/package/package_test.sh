#!/usr/bin/env bash
# The Debian package as a user meets it: built from the build tree, checked
# by lintian, desktop-file-validate and appstreamcli, installed with apt-get,
# its programs run from the system and compared with the build tree's, then
# removed and purged with nothing of it left.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  if ! command -v sudo > /dev/null || ! sudo -n true 2> /dev/null; then
    echo "SKIP: installing a package needs root or passwordless sudo"
    exit 77
  fi
  sudo=(sudo -n)
fi
"$source/tools/setup.sh" --tests "$build" || exit 1

work="$(mktemp -d)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Lintian's warnings that stay, each for a reason: the package is not meant
# for Debian's archive, so no ITP bug exists for its changelog to close.
explained_warnings=(initial-upload-closes-no-bugs)

build_package() {
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; return 1; }
  deb="$(ls "$work"/out/tahlos_*.deb)" || return 1
  [[ "$(basename "$deb")" =~ ^tahlos_[0-9.]+-[0-9]+_$(dpkg --print-architecture)\.deb$ ]] ||
    fail "package name $(basename "$deb")"
  dpkg-deb -x "$deb" "$work/tree"
  dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
}

check_lintian() {
  lintian --allow-root "$deb" > "$work/lintian.txt" 2>&1
  local line tag
  while read -r line; do
    case "$line" in
      E:*) fail "lintian: $line" ;;
      W:*)
        tag="$(awk '{print $3}' <<< "$line")"
        if [[ " ${explained_warnings[*]} " == *" $tag "* ]]; then pass "lintian warning explained: $tag"
        else fail "lintian: $line"; fi ;;
    esac
  done < "$work/lintian.txt"
}

check_desktop_files() {
  local desktop metainfo exec
  desktop="$(ls "$work"/tree/usr/share/applications/*.desktop)" || { fail "no desktop entry"; return; }
  metainfo="$(ls "$work"/tree/usr/share/metainfo/*.metainfo.xml)" || { fail "no metainfo"; return; }
  desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
  appstreamcli validate --no-net "$metainfo" > "$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt"; fail "appstreamcli validate"; }
  grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $(basename "$desktop")"
  exec="$(sed -n 's/^Exec=//p' "$desktop")"
  grep -qx ".$exec" "$work/contents" || fail "the desktop entry runs $exec, which the package lacks"
}

# The icon at each size the theme asks for, each PNG as large as its folder.
check_icons() {
  local size png width height
  for size in 16 22 24 32 48 64 128 256; do
    png="$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/tahlos.png"
    [[ -f "$png" ]] || { fail "no ${size}px icon"; continue; }
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
      awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [[ "$width $height" == "$size $size" ]] || fail "the ${size}px icon is ${width}x${height}"
  done
}

# Debian's forms: stripped programs, manual pages gzip'd without a name or
# time, nothing under /usr/local.
check_contents() {
  local program page
  for program in tahlos tahlos-cards; do
    [[ -x "$work/tree/usr/bin/$program" ]] || { fail "no usr/bin/$program"; continue; }
    readelf -S "$work/tree/usr/bin/$program" | grep -q '\.symtab' && fail "$program is not stripped"
  done
  for page in tahlos tahlos-cards; do
    gzip -t "$work/tree/usr/share/man/man1/$page.1.gz" 2> /dev/null || { fail "no $page.1.gz"; continue; }
    [[ "$(od -An -tx1 -j3 -N5 "$work/tree/usr/share/man/man1/$page.1.gz" | tr -d ' ')" == 0000000000 ]] ||
      fail "$page.1.gz keeps a name or a time"
  done
  [[ -s "$work/tree/usr/share/tahlos/sounds/sndpotlesk.wav" ]] || fail "no sound pack"
  [[ -s "$work/tree/usr/share/tahlos/tp70/sndVORKAN.WKS" ]] || fail "no spreadsheet template"
  grep -q '^\./usr/local' "$work/contents" && fail "files under /usr/local"
}

apt() {
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -qq -o DPkg::Lock::Timeout=120 "$@"
}

# A seeded headless show of the automatic operator, in a folder of its own.
play() {
  local program="$1" dir="$2"
  mkdir -p "$dir"
  (cd "$dir" && env TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED=4711 TAHLOS_JOURNAL=off \
     TAHLOS_CUELOG=cues.txt TAHLOS_AUDIO=show.wav "$program" 6 tickets.bin init > out.txt 2>&1)
}

check_installed_programs() {
  local file
  diff <("$build/tahlos" 2>&1) <(/usr/bin/tahlos 2>&1) > /dev/null || fail "usage text differs from the build's"
  /usr/bin/tahlos 2>&1 | grep -q 'TAHLOS PocetLosu SouborSLosy' || fail "no usage text"

  play "$build/tahlos" "$work/show-build" || fail "the build's show: $(cat "$work/show-build/out.txt")"
  play /usr/bin/tahlos "$work/show-installed" || fail "the installed show: $(cat "$work/show-installed/out.txt")"
  [[ "$(wc -l < "$work/show-installed/cues.txt")" -gt 100 ]] || fail "the installed show's cue log is short"
  for file in cues.txt show.wav tickets.bin; do
    cmp -s "$work/show-build/$file" "$work/show-installed/$file" || fail "the installed show's $file differs"
  done

  (cd "$work/show-installed" && /usr/bin/tahlos-cards tickets.bin 3 cards.pdf) || fail "tahlos-cards"
  (cd "$work/show-build" && "$build/tahlos-cards" tickets.bin 3 cards.pdf) || fail "the build's tahlos-cards"
  diff <(pdftotext -raw "$work/show-build/cards.pdf" -) <(pdftotext -raw "$work/show-installed/cards.pdf" -) ||
    fail "the installed cards' text differs"
  [[ "$(pdftotext -raw "$work/show-installed/cards.pdf" - | grep -c '^Los [1-3]$')" == 3 ]] ||
    fail "the installed cards are not tickets 1 to 3"

  local page rendered
  for page in tahlos tahlos-cards; do
    rendered="$(MANWIDTH=80 man "$page" 2> /dev/null)"
    grep -q "^NAME" <<< "$rendered" || { fail "man $page renders nothing"; continue; }
    [[ "$rendered" == "$(MANWIDTH=80 man -l "$source/doc/$page.1" 2> /dev/null)" ]] ||
      fail "man $page is not the source's page"
  done
}

# The desktop's launcher keeps the hall's set in ~/tahlos: the first start
# makes 20 tickets, the second plays the same set.
check_launcher() {
  local home="$work/home" first
  mkdir -p "$home"
  env HOME="$home" TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED=4711 \
    /usr/libexec/tahlos/start-show > "$work/launch1.txt" 2>&1 < /dev/null || fail "first start: $(cat "$work/launch1.txt")"
  [[ "$(stat -c %s "$home/tahlos/tickets.bin" 2> /dev/null)" == 500 ]] || fail "the first start made no set of 20"
  first="$(sha256sum < "$home/tahlos/tickets.bin")"
  env HOME="$home" TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED=4711 TAHLOS_RESUME=no \
    /usr/libexec/tahlos/start-show > "$work/launch2.txt" 2>&1 < /dev/null || fail "second start: $(cat "$work/launch2.txt")"
  [[ "$(sha256sum < "$home/tahlos/tickets.bin")" == "$first" ]] || fail "the second start made a new set"
}

# Both ways out, each from a fresh install: remove and purge leave no file
# of the package behind.
check_way_out() {
  local way="$1" path status
  apt install --no-install-recommends "$deb" > "$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get install"; return; }
  dpkg -L tahlos > "$work/installed"
  apt "$way" tahlos > /dev/null || fail "apt-get $way"
  status="$(dpkg-query -W -f='${Status}' tahlos 2> /dev/null)"
  [[ -z "$status" || "$status" == *not-installed ]] || fail "after $way: $status"
  while read -r path; do
    if [[ -d "$path" && ! -L "$path" ]]; then
      # dpkg leaves a folder only when something else lives in it or owns it.
      [[ -n "$(ls -A "$path")" ]] || dpkg-query -S "$path" > /dev/null 2>&1 || fail "empty folder left after $way: $path"
    elif [[ -e "$path" || -L "$path" ]]; then
      fail "left after $way: $path"
    fi
  done < "$work/installed"
}

cleanup() {
  dpkg-query -W -f='${Status}' tahlos 2> /dev/null | grep -q 'ok installed' && apt purge tahlos > /dev/null
  rm -rf "$work"
}

# One installing test at a time on this machine.
exec 9> /tmp/tahlos-package-test.lock
flock -w 240 9 || { echo "FAIL: another package test holds the lock"; exit 1; }
if dpkg-query -W -f='${Status}' tahlos 2> /dev/null | grep -q 'ok installed'; then
  echo "SKIP: a tahlos package is installed already; this test installs and purges its own"
  exit 77
fi
trap cleanup EXIT

build_package || { echo "FAIL: cpack"; exit 1; }
check_lintian
check_desktop_files
check_icons
check_contents
apt install --no-install-recommends "$deb" > "$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; echo "FAIL: apt-get install"; exit 1; }
check_installed_programs
check_launcher
for way in remove purge; do check_way_out "$way"; done
((failures == 0)) && echo "package: all checks passed"
((failures == 0))
