#!/bin/sh
# The desktop's way into the show. The hall's tickets live in ~/tahlos: the
# first start makes a set of 20 there, every later start plays that set, as
# many tickets as the file holds (up to 20). It runs in a terminal, where the
# show asks whether to go on with an interrupted show and writes its messages;
# after a failure the terminal stays open until Enter.
set -u
bindir="$(dirname "$0")/../../bin"
home="$HOME/tahlos"
tickets="$home/tickets.bin"
mkdir -p "$home" || exit 1
if [ -s "$tickets" ]; then
  count=$(($(wc -c < "$tickets") / 25))
  [ "$count" -gt 20 ] && count=20
  set -- "$count" "$tickets"
else
  set -- 20 "$tickets" init
fi
"$bindir/tahlos" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  printf 'tahlos ended with status %s. Press Enter to close this window.\n' "$status"
  read -r _
fi
exit "$status"
