#!/bin/sh
# Runs a command on an X server of its own: a private Xvfb (llvmpipe GL),
# whatever $DISPLAY says. Test programs running side by side then never see
# each other's windows, focus or key presses, and nothing appears on the
# developer's desktop. The server is stopped however the script ends; a
# SIGHUP, SIGINT or SIGTERM sent to it goes on to the command.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tesmar-x.XXXXXX") || exit 1
xpid=
cleanup() {
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX +render -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
    echo "private-x: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$number"
export DISPLAY
# In the background, so that a signal reaches the trap at once; the command
# keeps the terminal's input.
"$@" <&0 &
child=$!
for s in HUP INT TERM; do
    trap "kill -$s \$child 2>/dev/null" $s
done
while :; do
    wait "$child"
    status=$?
    kill -0 "$child" 2>/dev/null || break  # a trapped signal ended the wait, not the command
done
exit $status
