#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need
# (with --farm, the test command's Slurm and munge too).
# Idempotent: packages already present are left alone; apt runs only if something is missing.
set -e
PKGS="build-essential cmake pkg-config git
libsdl1.2-compat-dev libgl1-mesa-dev libglu1-mesa-dev libglew-dev libfreeimage-dev
libsndfile1-dev libkissfft-dev libx11-dev libgtest-dev libdeflate-dev
xvfb xauth xdotool x11-utils libgl1-mesa-dri ffmpeg
libassimp-dev
clang libclang-rt-dev"
# --farm: also Slurm and munge, for the render farm's test, which starts a
# private single-node cluster of its own (the play command installs no daemon).
[ "$1" = "--farm" ] && PKGS="$PKGS slurm-wlm munge"
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing:$missing" >&2
export DEBIAN_FRONTEND=noninteractive
# Slurm's and munge's packages would start their system services on install;
# the farm's test runs daemons of its own, so keep the packages from starting any.
policy=""
if [ "$1" = "--farm" ] && [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    trap '$SUDO rm -f "$policy"' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
