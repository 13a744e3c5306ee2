#!/bin/sh
# Captures the sample production at 30 frames a second and lays twelve of its
# frames out on one picture, docs/contact-sheet.png (the README shows it).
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
    "$(at 3 '0:03 the square, title')" \
    "$(at 9 '0:09 orbit, ring particles')" \
    "$(at 13.5 '0:13 low camera, caption')" \
    "$(at 21 '0:21 rolled top camera')" \
    "$(at 25 '0:25 the tunnel (BIN)')" \
    "$(at 29.5 '0:29 rolled, flare, scroller')" \
    "$(at 34 '0:34 spiral camera, blur')" \
    "$(at 42 '0:42 city over the sky, snow')" \
    "$(at 45 '0:45 caption slides in')" \
    "$(at 49 '0:49 street camera, columns')" \
    "$(at 57 '0:57 crane camera, ring')" \
    "$(at 63 '1:03 the end')"
echo "wrote docs/contact-sheet.png"
