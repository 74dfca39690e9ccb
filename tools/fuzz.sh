#!/usr/bin/env bash
# fuzz.sh <build dir> <seconds> [target...]
# A developer tool; CI never runs it (CI replays what it found, in the test
# test_fuzz_replay). Builds the fuzz targets of tests/fuzz (font png ogg wav
# map level) with clang under ASan and UBSan into <build dir>, and runs each
# given target (all by default) for <seconds>, at most half the cores at
# once. It installs nothing: when a package it needs is missing (the
# build's own, clang, and libclang-rt-14-dev, which holds libFuzzer) it
# names them and stops.
# Corpora stay outside the repo in <build dir>/corpus/<target>/, started
# from the seeds tests/fuzz/seeds.tsv names (the sample's files and the
# sound fixtures, generated into <build dir>, and tiny fonts of
# tools/make-fuzz-fonts.py). Inputs that crash, run out of
# memory or time out are written into tests/fuzz/fixtures/<target>/; move a
# finding in code that cannot be fixed yet to tests/fuzz/pending/<target>/,
# which the replay skips. Each target's exec count and findings are printed
# at the end; its whole report is in <build dir>/logs/<target>.log.
set -euo pipefail
usage() {
    echo "usage: tools/fuzz.sh <build dir> <seconds> [target...]" >&2
    exit 2
}
[ $# -ge 2 ] && [ -n "$1" ] && [[ "$2" =~ ^[0-9]+$ ]] || usage
dir=$(realpath -m "$1")
seconds="$2"
shift 2
cd "$(dirname "$0")/.."
root=$(pwd)
all=(font png ogg wav map level)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
    if [[ " ${all[*]} " != *" $t "* ]]; then
        echo "fuzz.sh: unknown target $t (known: ${all[*]})" >&2
        exit 2
    fi
done

# The build's own packages, then the fuzzer's: clang and the runtime that
# holds libFuzzer.
. tools/setup.sh
mapfile -t missing < <(wuvolo_missing "${WUVOLO_PACKAGES[@]}" clang libclang-rt-14-dev)
if [ ${#missing[@]} -gt 0 ]; then
    echo "fuzz.sh: missing packages: ${missing[*]}" >&2
    echo "fuzz.sh: install them first: apt-get install ${missing[*]}" >&2
    exit 1
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWUVOLO_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
elif ! grep -q '^WUVOLO_FUZZ:BOOL=ON$' "$dir/CMakeCache.txt"; then
    echo "fuzz.sh: $dir holds a build that is not a fuzz build" >&2
    exit 2
fi
jobs=$(( $(wuvolo_jobs) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
cmake --build "$dir" -j "$(wuvolo_jobs)" --target "${targets[@]/#/fuzz_}"

# The files the seeds come from, where the normal build puts them.
if [ ! -f "$dir/sample/.generated" ]; then
    python3 tools/sample/make-sample.py tools/sample "$dir/sample" >/dev/null
    touch "$dir/sample/.generated"
fi
if [ ! -f "$dir/sample/Data/Music/.stamp" ]; then
    tools/make-sample-sounds.sh music "$dir/sample/Data/Music" >/dev/null
    touch "$dir/sample/Data/Music/.stamp"
fi
python3 tools/make-fuzz-fonts.py "$dir/fuzz-seeds"
if [ ! -f "$dir/tests/base/audio_fixtures/stamp" ]; then
    tools/make-audio-fixtures.sh "$dir/tests/base/audio_fixtures" >/dev/null 2>&1
fi

# seeds <target>: copies the target's seeds into build-fuzz/seeds/<target>.
seeds() {
    local out="$dir/seeds/$1" name base folder ending
    rm -rf "$out"
    mkdir -p "$out"
    while IFS=$'\t' read -r name base folder ending; do
        [ "$name" = "$1" ] || continue
        [ "$base" = source ] && base="$root" || base="$dir"
        [ -d "$base/$folder" ] || continue
        find "$base/$folder" -type f -name "*$ending" -print0 |
            while IFS= read -r -d '' f; do
                cp "$f" "$out/$(echo "$f" | md5sum | cut -c1-12)-$(basename "$f")"
            done
    done < <(grep -v '^#' tests/fuzz/seeds.tsv)
}

mkdir -p "$dir/logs"
# The frames of a sanitizer report that name the fault: the first two
# functions of its stack below the sanitizer's and the fuzzer's own.
signature() {
    grep -oE '^ +#[0-9]+ 0x[0-9a-f]+ in [^ ]+' "$1" | sed -E 's/.* in //' |
        grep -vE '^(__sanitizer|__asan|__ubsan|__lsan|__interceptor|fuzzer::|__libc|__GI_|__pthread|__assert|raise|abort|gsignal)' |
        head -n 2 | tr '\n' ' '
}
run() {
    local t="$1" log="$dir/logs/$t.log" end=$(( $(date +%s) + seconds )) left part=0
    mkdir -p "$dir/corpus/$t" "tests/fuzz/fixtures/$t"
    seeds "$t"
    ls "tests/fuzz/fixtures/$t" > "$dir/logs/$t.before"
    : > "$log"
    : > "$dir/logs/$t.signatures"
    # A crash, an out-of-memory or a timeout ends libFuzzer: it starts again
    # on the corpus for the time left, which the finding never joins. A
    # finding with the stack of an earlier one of this run is dropped.
    # Standard output (the game's log and printf) is closed.
    while left=$(( end - $(date +%s) )); [ "$left" -gt 0 ]; do
        part=$((part + 1))
        TMPDIR=/dev/shm UBSAN_OPTIONS=print_stacktrace=1 "$dir/fuzz_$t" -max_total_time="$left" -timeout=25 \
            -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
            -artifact_prefix="tests/fuzz/fixtures/$t/" \
            "$dir/corpus/$t" "$dir/seeds/$t" > "$log.$part" 2>&1 || true
        cat "$log.$part" >> "$log"
        local found
        found=$(sed -nE 's/^artifact_prefix=.*; Test unit written to (.*)$/\1/p' "$log.$part")
        if [ -n "$found" ] && [ -f "$found" ]; then
            local sig
            sig=$(signature "$log.$part")
            if [ -n "$sig" ] && grep -qxF "$sig" "$dir/logs/$t.signatures" &&
                ! grep -qxF "$(basename "$found")" "$dir/logs/$t.before"; then
                rm -f "$found"
            else
                echo "$sig" >> "$dir/logs/$t.signatures"
            fi
        elif [ -z "$found" ]; then
            rm -f "$log.$part"
            break
        fi
        rm -f "$log.$part"
    done
}

running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    echo "fuzzing $t for $seconds s"
    run "$t" &
    running=$((running + 1))
done
wait

echo
printf '%-6s %12s %s\n' target execs findings
for t in "${targets[@]}"; do
    execs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$dir/logs/$t.log" |
        awk '{ n += $1 } END { print n + 0 }')
    new=$(ls "tests/fuzz/fixtures/$t" | comm -13 "$dir/logs/$t.before" - | tr '\n' ' ')
    printf '%-6s %12s %s\n' "$t" "$execs" "${new:-none}"
done
