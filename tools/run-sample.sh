#!/usr/bin/env bash
# run-sample.sh <build dir>
# Starts the game in <build dir>/sample. With a display it runs until the
# window is closed; without one it runs under a private Xvfb until the
# title screen has been up a few seconds and saves <build dir>/screenshot.png
# (and the game's log in <build dir>/sample-run.log).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(cd "$1" && pwd)
game="$dir/wuvolo"
sample="$dir/sample"
mkdir -p "$sample"
if [ -n "${DISPLAY:-}" ]; then
    cd "$sample"
    exec "$game"
fi
export LIBGL_ALWAYS_SOFTWARE=1
: "${SDL_AUDIODRIVER:=dummy}"
export SDL_AUDIODRIVER
seconds="${WUVOLO_SAMPLE_SECONDS:-4}"
echo "No display: running the game under Xvfb for the title screen's picture."
# The run plays in a data folder of its own, as a player who has started
# the game before: the intro then leads to the title screen and its menu.
# Space skips the intro as a player would (pressed again until the log says
# the menu is open); the picture is taken a few seconds later.
data=$(mktemp -d /tmp/wuvolo-sample.XXXXXX)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Wuvolo"
printf '[tuvo]\nfirsttime=1\n' > "$data/Wuvolo/tu.vo"
log="$dir/sample-run.log"
# Nobody can answer a message box on the private display: one the game shows
# (a "Lua error" of its own scripts, say) goes to the game's log and is
# answered at once, so the run never waits on it.
mkdir -p "$data/bin"
printf '#!/bin/sh\nprintf "Dialog:"; printf " %%s" "$@"; echo\n' > "$data/bin/zenity"
chmod +x "$data/bin/zenity"
export PATH="$data/bin:$PATH"
XDG_DATA_HOME="$data" xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c '
    set -u
    cd "$1"
    "$2" > "$6" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "^Set window visible: 1" "$6" && break
        sleep 0.1
    done
    sleep 1
    # A press that lands once the menu is open would choose its first
    # button, so each press waits for the menu a while before the next.
    for _ in $(seq 1 10); do
        grep -q "^Sample: menu main" "$6" && break
        for w in $(xdotool search --onlyvisible --pid $pid 2>/dev/null); do
            xdotool windowfocus "$w" 2>/dev/null
        done
        xdotool keydown space sleep 0.1 keyup space
        for _ in $(seq 1 50); do
            grep -q "^Sample: menu main" "$6" && break
            sleep 0.1
        done
    done
    sleep "$3"
    "$4" "$5" || echo "Screenshot failed."
    kill -TERM $pid 2>/dev/null || true
    wait $pid
    echo "Game exited with status $?"
' _ "$sample" "$game" "$seconds" "$dir/tools/xshot" "$dir/screenshot.png" "$log"
echo "Game log: $log"
[ -f "$dir/screenshot.png" ] && echo "Screenshot: $dir/screenshot.png"
exit 0
