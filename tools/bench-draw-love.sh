#!/usr/bin/env bash
# bench-draw-love.sh <build dir> [N...]: the drawing benchmark's two scenes
# (build/bench/bench_draw) beside the same scenes drawn by LOVE 11.4
# (tools/bench-love), on Mesa's software OpenGL under a private Xvfb, for
# each object count (default 1000 5000 20000); prints the game's time a frame
# as a share of LOVE's. The goal: at most 0.4 with objects that move every
# tick. Needs the Debian packages love and xvfb; it installs nothing.
#
# ROUNDS=n (default 1) runs each side n times, the two taking turns (the
# game first in odd rounds, LOVE first in even ones), so that a load which
# comes and goes on a shared machine falls on both alike; each run's figures
# go to standard error, and the table holds the medians. SCENES="moving"
# runs one scene. Beside the wall time a frame (the goal's figure) the table
# gives the processor time a frame of every thread of each process, the
# software renderer's included, and the 1-minute load average before and
# after the row.
#
# LOVE draws as the game does: nearest texels, no 1 ms sleep after each
# frame (its default loop's), no stencil buffer. OLD_FILTER=1, OLD_SLEEP=1
# and OLD_STENCIL=1 put back LOVE's defaults, which the comparison used
# before and which cost LOVE time the game does not spend.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/bench-draw-love.sh <build dir> [N...]}"
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 5000 20000)
rounds="${ROUNDS:-1}"
scenes="${SCENES:-kept moving}"
case "$rounds" in '' | *[!0-9]* | 0) echo "bench-draw-love: ROUNDS must be a count above 0" >&2; exit 2 ;; esac
for program in love xvfb-run; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "bench-draw-love: needs $program (Debian package ${program/xvfb-run/xvfb})" >&2
        exit 2
    fi
done
[ -x "$build/bench/bench_draw" ] || { echo "bench-draw-love: no $build/bench/bench_draw" >&2; exit 2; }
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
# The record's value of key, or nothing.
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p"; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else if (NR) printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
share() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b }'; }
load() { cut -d' ' -f1 /proc/loadavg; }
run() {
    local side="$1" n="$2" scene="$3" line
    if [ "$side" = game ]; then
        line=$(N=$n SCENE=$scene xvfb-run -a -s "-screen 0 854x480x24" "$build/bench/bench_draw" 2>/dev/null | grep '^scene=' || true)
    else
        line=$(N=$n SCENE=$scene xvfb-run -a -s "-screen 0 854x480x24" love tools/bench-love 2>/dev/null | grep '^scene=' || true)
    fi
    echo "bench-draw-love: $side $line" >&2
    echo "$line"
}
printf '%-7s %6s %10s %10s %7s %10s %10s %9s %11s %s\n' scene N game_ms love_ms share \
    game_cpu love_cpu cpu_share load goal
for n in "${counts[@]}"; do
    for scene in $scenes; do
        before=$(load)
        game_ms="" love_ms="" game_cpu="" love_cpu=""
        for ((r = 1; r <= rounds; r++)); do
            if ((r % 2)); then order="game love"; else order="love game"; fi
            for side in $order; do
                line=$(run "$side" "$n" "$scene")
                ms=$(echo " $line" | field ms_per_frame)
                cpu=$(echo " $line" | field cpu_ms_per_frame)
                if [ "$side" = game ]; then
                    game_ms+=" $ms" game_cpu+=" $cpu"
                else
                    love_ms+=" $ms" love_cpu+=" $cpu"
                fi
            done
        done
        gm=$(echo "$game_ms" | median) lm=$(echo "$love_ms" | median)
        gc=$(echo "$game_cpu" | median) lc=$(echo "$love_cpu" | median)
        goal=""
        [ "$scene" = moving ] && goal="at most 0.40"
        printf '%-7s %6d %10s %10s %7s %10s %10s %9s %11s %s\n' "$scene" "$n" "$gm" "$lm" \
            "$(share "$gm" "$lm")" "$gc" "$lc" "$(share "$gc" "$lc")" "$before-$(load)" "$goal"
    done
done
