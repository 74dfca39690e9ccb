#!/usr/bin/env bash
# bench-draw-love.sh <build dir> [N...]: the drawing benchmark's two scenes
# (build/bench/bench_draw) beside the same scenes drawn by LOVE 11.4
# (tools/bench-love), on Mesa's software OpenGL under a private Xvfb, for
# each object count (default 1000 5000 20000); prints the game's time a frame
# as a share of LOVE's. The goal: at most 0.4 with objects that move every
# tick. Needs the Debian packages love and xvfb; it installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: tools/bench-draw-love.sh <build dir> [N...]}"
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000 5000 20000)
for program in love xvfb-run; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "bench-draw-love: needs $program (Debian package ${program/xvfb-run/xvfb})" >&2
        exit 2
    fi
done
[ -x "$build/bench/bench_draw" ] || { echo "bench-draw-love: no $build/bench/bench_draw" >&2; exit 2; }
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
ms() { sed -n 's/.*ms_per_frame=\([0-9.]*\).*/\1/p'; }
printf '%-7s %6s %10s %10s %7s %s\n' scene N game_ms love_ms share goal
for n in "${counts[@]}"; do
    for scene in kept moving; do
        game=$(N=$n SCENE=$scene xvfb-run -a -s "-screen 0 854x480x24" "$build/bench/bench_draw" | ms)
        love=$(N=$n SCENE=$scene xvfb-run -a -s "-screen 0 854x480x24" love tools/bench-love 2>/dev/null | ms)
        goal=""
        [ "$scene" = moving ] && goal="at most 0.40"
        printf '%-7s %6d %10s %10s %7s %s\n' "$scene" "$n" "$game" "$love" \
            "$(awk -v a="$game" -v b="$love" 'BEGIN { if (b > 0) printf "%.2f", a / b }')" "$goal"
    done
done
