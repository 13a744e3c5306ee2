#!/bin/sh
# Builds the player and plays the bundled sample production.
# Without $DISPLAY it runs under a private Xvfb (nothing to see) and is
# stopped after PLAY_SECONDS (default 90; the sample lasts 66 s) unless the production ends first.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd sample
if [ -n "$DISPLAY" ]; then
    exec ../build/tesmar
fi
# Nobody can hear it or close a message box there: play to SDL's dummy audio driver.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export SDL_AUDIODRIVER
status=0
timeout "${PLAY_SECONDS:-90}" ../scripts/with-display.sh ../build/tesmar || status=$?
[ "$status" = 124 ] && { echo "sample played for ${PLAY_SECONDS:-90} s under Xvfb, stopped" >&2; status=0; }
exit $status
