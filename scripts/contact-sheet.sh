#!/bin/sh
# Captures the sample production at 30 frames a second and lays its loading
# screen and eleven of its frames out on one picture, docs/contact-sheet.png
# (the README shows it).
# Builds the tree first; the capture runs under Xvfb when there is no display.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
(cd sample && "$root/build/tesmar-capture" --fps 30 --out "$frames" >"$frames/log" 2>&1) || { cat "$frames/log" >&2; exit 1; }
# frame n is t = n / 30 s
at() { printf '%s/%s.png=%s' "$frames" "$(awk "BEGIN { printf \"%06d\", $1 * 30 }")" "$2"; }
mkdir -p docs
build/sample/contact-sheet docs/contact-sheet.png 4 "Tesmar sample production, 66 s" \
    "sample/data/capas/carga.jpg=loading screen" \
    "$(at 3 '0:03 title, ring of lights')" \
    "$(at 8.3 '0:08 flash on the drop')" \
    "$(at 13.5 '0:13 low camera, caption')" \
    "$(at 25 '0:25 BIN tunnel, flare')" \
    "$(at 29.5 '0:29 caption, scroller')" \
    "$(at 34 '0:34 spiral camera, blur')" \
    "$(at 41 '0:41 city, sky fades in')" \
    "$(at 45 '0:45 snow, ring of sparks')" \
    "$(at 50 '0:50 street camera, blur')" \
    "$(at 54.5 '0:54 columns of light rise')" \
    "$(at 63 '1:03 the end')"
echo "wrote docs/contact-sheet.png"
