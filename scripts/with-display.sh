#!/bin/sh
# Runs a command with an X display: the user's own when $DISPLAY is set,
# otherwise a private Xvfb started for the command and stopped after it.
if [ -n "$DISPLAY" ]; then
    exec "$@"
fi
exec "$(dirname "$0")/private-x.sh" "$@"
