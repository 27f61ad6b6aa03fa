#!/usr/bin/env bash
# Makes the README's pictures in doc/media from headless shows with a fixed
# seed, played by the automatic operator:
#   show.gif   the opening titles, five draws, a dice award and the first
#              wheel of fortune, as TAHLOS_RECORD records them
#   show.mp4   the same with its sound (TAHLOS_AUDIO), muxed by ffmpeg
#   main.png   the main screen after the first line is paid
#   wheel.png  the wheel of fortune turning
#   duel.png   the bell duel
#   cards.png  the first page of the cards of twenty tickets (QR codes of an
#              example address); cards-1.png, cards-2.png, cards-6.png the first
#              page at 1, 2 and 6 cards a page; cards-figures.png the sheet of figures
#   operator-pause.png, operator-wheel.png, operator-duel.png, operator-end.png
#              the operator's window (TAHLOS_PRESENTER=1) paused after the
#              second ball, at the wheel, in the duel and at the absolute winner
#   web-board.png, web-card.png, web-overlay.png
#              the web pages in headless chromium (tools/web-media.mjs): the
#              hall board at 1920x1080, a card on a phone in the draw it wins,
#              the overlay over the main screen's picture
# Usage: tools/make-media.sh [OUT_DIR [STEP...]]   (default doc/media; steps
# show, cards, operator and web, default all)
# TAHLOS_BIN and TAHLOS_CARDS_BIN name built programs to use instead of
# ./tahlos and ./tahlos-cards (which set up and build first).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top/doc/media}"
shift || true
steps=(show cards operator web)
if (($#)); then steps=("$@"); fi
run=("${TAHLOS_BIN:-$top/tahlos}")
cards=("${TAHLOS_CARDS_BIN:-$top/tahlos-cards}")
seed=5
tickets=20

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Runs a headless show that the timeout cuts short (status 3, by design).
show() {
  local timeout_ms="$1"; shift
  local status=0
  env TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED="$seed" TAHLOS_TIMEOUT_MS="$timeout_ms" "$@" \
    "${run[@]}" "$tickets" "$work/tickets.bin" init >/dev/null 2>"$work/err" || status=$?
  if [[ $status -ne 3 ]]; then
    echo "make-media: the show ended with status $status instead of its timeout:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  if grep -v '^headless timeout' "$work/err" >&2; then
    echo "make-media: the show complained (above)" >&2
    exit 1
  fi
}

# Installs a Debian package the script needs, as tools/setup.sh does.
need() {
  command -v "$1" >/dev/null && return
  local sudo=()
  [[ "$(id -u)" == 0 ]] || sudo=(sudo)
  echo "make-media: installing $2" >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$2" >&2
}

# The recording's frames with the track of the same run. The recording
# starts with graphics, the track with the program: the track is cut to the
# recording's start.
mux_video() {
  need ffmpeg ffmpeg
  local gif_ms wav_ms
  gif_ms=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show.gif")
  wav_ms=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show.wav")
  local skip
  skip=$(awk -v g="$gif_ms" -v w="$wav_ms" 'BEGIN { s = w - g; printf "%.3f", (s > 0 ? s : 0) }')
  ffmpeg -v error -y -i "$work/show.gif" -ss "$skip" -i "$work/show.wav" -map 0:v -map 1:a \
    -c:v libx264 -preset veryslow -crf 30 -tune animation -pix_fmt yuv420p -r 25 \
    -c:a aac -b:a 48k -ac 1 -shortest -movflags +faststart "$work/show.mp4"
}

show_step() {
  # The recording ends a little after the first wheel's prize.
  show 23000 TAHLOS_RECORD="$work/show.gif" TAHLOS_AUDIO="$work/show.wav"
  mux_video

  # Screenshots at moments named by the show's own cues.
  cat >"$work/shots.txt" <<'EOF'
on 1LINIE.WAV 1 +400 shot main
on soutezi.WAV 1 +2500 shot wheel
on cililink.WAV 1 +3000 shot duel
EOF
  show 150000 TAHLOS_INPUT="$work/shots.txt" TAHLOS_SHOTS="$work/shots"

  for name in main wheel duel; do
    [[ -f "$work/shots/$name.png" ]] || { echo "make-media: no $name.png was taken" >&2; exit 1; }
    cp "$work/shots/$name.png" "$out/$name.png"
  done
  cp "$work/show.gif" "$out/show.gif"
  cp "$work/show.mp4" "$out/show.mp4"
  ls -l "$out"/show.gif "$out"/show.mp4 "$out"/main.png "$out"/wheel.png "$out"/duel.png
}

# The cards as they come from the printer: tickets made by the show's
# generator, the first page rendered as poppler renders it.
cards_step() {
  command -v pdftoppm >/dev/null || { echo "make-media: pdftoppm is missing (Debian package poppler-utils)" >&2; exit 1; }
  printf 'at 0 key ctrl+q\nat 10 key a\n' >"$work/quit.txt"
  env TAHLOS_VIDEO=headless TAHLOS_SEED="$seed" TAHLOS_INPUT="$work/quit.txt" \
    "${run[@]}" "$tickets" "$work/cards-tickets.bin" init >/dev/null
  local url=http://192.168.1.20:8080 sub="Sál Slavia, 25. 12. 2026"
  TAHLOS_WEB_URL=$url "${cards[@]}" "$work/cards-tickets.bin" "$tickets" "$work/cards.pdf"
  pdftoppm -r 64 -png -f 1 -l 1 -singlefile "$work/cards.pdf" "$out/cards"
  for n in 1 2 6; do
    TAHLOS_WEB_URL=$url "${cards[@]}" "$work/cards-tickets.bin" "$tickets" "$work/cards-$n.pdf" --per-page $n --subtitle "$sub"
    pdftoppm -r 48 -png -f 1 -l 1 -singlefile "$work/cards-$n.pdf" "$out/cards-$n"
  done
  "${cards[@]}" "$work/cards-tickets.bin" 1 "$work/figures.pdf" --per-page 1 --figures
  pdftoppm -r 48 -png -f 2 -l 2 -singlefile "$work/figures.pdf" "$out/cards-figures"
  ls -l "$out"/cards*.png
}

# The operator's window, drawn off screen headless: at the wheel and the duel
# as above; paused, where the operator starts the show, lets two balls come
# and pauses in the wait after the second; and at the absolute winner.
operator_step() {
  printf 'on soutezi.WAV 1 +2500 shot wheel\non cililink.WAV 1 +3000 shot duel\n' >"$work/rounds.txt"
  show 80000 TAHLOS_INPUT="$work/rounds.txt" TAHLOS_SHOTS="$work/operator" TAHLOS_PRESENTER=1
  cat >"$work/pause.txt" <<'EOF'
on zabavu.WAV +7600 click right
on kppt.wav +4000 click left
on kppt.wav +4600 shot pause
EOF
  local status=0
  env TAHLOS_VIDEO=headless TAHLOS_SEED="$seed" TAHLOS_PRESENTER=1 TAHLOS_TIMEOUT_MS=30000 \
    TAHLOS_INPUT="$work/pause.txt" TAHLOS_SHOTS="$work/operator" "${run[@]}" "$tickets" "$work/tickets.bin" init \
    >/dev/null 2>"$work/err" || status=$?
  [[ $status -eq 3 ]] || { echo "make-media: the paused show ended with status $status:" >&2; cat "$work/err" >&2; exit 1; }
  echo 'on Absolut.wav 1 +300 shot end' >"$work/end.txt"
  env TAHLOS_VIDEO=headless TAHLOS_OPERATOR=auto TAHLOS_SEED="$seed" TAHLOS_PRESENTER=1 \
    TAHLOS_INPUT="$work/end.txt" TAHLOS_SHOTS="$work/operator" "${run[@]}" "$tickets" "$work/tickets.bin" init \
    >/dev/null 2>"$work/err" || { echo "make-media: the whole show failed:" >&2; cat "$work/err" >&2; exit 1; }
  for name in pause wheel duel end; do
    [[ -f "$work/operator/operator-$name.png" ]] || { echo "make-media: no operator-$name.png was taken" >&2; exit 1; }
    cp "$work/operator/operator-$name.png" "$out/operator-$name.png"
  done
  ls -l "$out"/operator-*.png
}

# The web pages, built beside the program (TAHLOS_BIN's folder, else build/).
web_step() {
  local bin="${TAHLOS_BIN:-$top/build/tahlos}"
  if [[ -z "${TAHLOS_BIN:-}" ]]; then
    "$top/tools/setup.sh" --tests "$top/build"
    cmake --build "$top/build" --target tahlos web_pages >&2
  fi
  TAHLOS_BIN="$bin" TAHLOS_PAGES="$(dirname "$bin")/web" node "$top/tools/web-media.mjs" "$out" "$top/doc/media/main.png"
  ls -l "$out"/web-*.png
}

for step in "${steps[@]}"; do
  case "$step" in
    show) show_step ;;
    cards) cards_step ;;
    operator) operator_step ;;
    web) web_step ;;
    *) echo "make-media: unknown step '$step' (show, cards, operator or web)" >&2; exit 1 ;;
  esac
done
