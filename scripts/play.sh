#!/bin/sh
# Builds the player and plays the bundled sample production.
# Without $DISPLAY it runs under a private Xvfb (nothing to see) and is
# stopped after PLAY_SECONDS (default 90; the sample lasts 66 s) unless the
# production ends first: the player itself is sent SIGTERM, shuts down and
# the Xvfb goes with it.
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
seconds=${PLAY_SECONDS:-90}
status=0
# timeout signals the player directly (and kills it should it not end
# within 10 s of that); private-x.sh stops the Xvfb once the player is gone.
../scripts/private-x.sh timeout --foreground -k 10 "$seconds" ../build/tesmar || status=$?
[ "$status" = 124 ] && { echo "sample played for $seconds s under Xvfb, stopped" >&2; status=0; }
exit $status
