#!/bin/sh
# Checks the engine's include edges against its layering (engine/folders.txt):
# a folder may include only the folders listed for it. Also keeps SDL, GLX,
# X11 and sndfile inside platform/ and audio/, and GL out of config/.
# Prints the folder include graph; exits 1 on any edge that climbs.
set -e
cd "$(dirname "$0")/../engine"
status=0
graph=$(mktemp)
trap 'rm -f "$graph"' EXIT

for dir in */; do
    dir=${dir%/}
    allowed=$(sed -n "s/^$dir:[ ]*//p" folders.txt)
    if ! grep -q "^$dir:" folders.txt; then
        echo "check-layers: engine/$dir is not in engine/folders.txt" >&2
        status=1
        continue
    fi
    # Every quoted include of another engine folder: "folder/file.h".
    for file in $(find "$dir" -name '*.h' -o -name '*.cpp' | sort); do
        sed -n 's/^[ ]*#[ ]*include[ ]*"\([a-z_]*\)\/.*/\1/p' "$file" | while read -r target; do
            [ "$target" = "$dir" ] && continue
            [ -d "$target" ] || continue
            echo "$dir $target" >>"$graph"
            case " $allowed " in
            *" $target "*) ;;
            *) echo "check-layers: $file includes $target/, which is not below $dir/" >&2
               echo x >>"$graph.bad" ;;
            esac
        done
        case "$dir" in
        platform|audio) ;;
        *) if grep -nE '^[ ]*#[ ]*include[ ]*<(SDL/|SDL\.h|GL/glx|X11/|sndfile)' "$file" >&2; then
               echo "check-layers: $file uses SDL, GLX, X11 or sndfile, which stay in platform/ and audio/" >&2
               echo x >>"$graph.bad"
           fi ;;
        esac
        if [ "$dir" = config ] && grep -nE '^[ ]*#[ ]*include[ ]*<GL/' "$file" >&2; then
            echo "check-layers: $file draws; GL stays out of config/" >&2
            echo x >>"$graph.bad"
        fi
    done
done
if [ -e "$graph.bad" ]; then
    rm -f "$graph.bad"
    status=1
fi

echo "engine folder include graph (folder -> folders it includes):"
sort -u "$graph" | awk '{ a[$1] = a[$1] " " $2 } END { for (k in a) print "  " k " ->" a[k] }' | sort
[ $status = 0 ] && echo "check-layers: no include climbs"
exit $status
