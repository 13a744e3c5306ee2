#!/bin/sh
# Runs a command on an X server of its own: a private Xvfb (llvmpipe GL),
# whatever $DISPLAY says. Test programs running side by side then never see
# each other's windows, focus or key presses, and nothing appears on the
# developer's desktop.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tesmar-x.XXXXXX") || exit 1
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension GLX +render -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
read -r number <"$dir/display"
if [ -z "$number" ]; then
    echo "private-x: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    rm -rf "$dir"
    exit 1
fi
DISPLAY=":$number"
export DISPLAY
"$@"
status=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -rf "$dir"
exit $status
