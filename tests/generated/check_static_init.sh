#!/usr/bin/env bash
# Fails when an object file of the generated object tables has start-up
# code: their records must be constant-initialised.
set -euo pipefail
found=0
for f in "$@"; do
    case "$f" in
    */objects[0-9]*.cpp.o)
        found=$((found + 1))
        if nm "$f" | grep -E '_GLOBAL__sub_I|__static_initialization' >/dev/null; then
            echo "start-up code in $f:"
            nm -C "$f" | grep -E '_GLOBAL__sub_I|__static_initialization'
            exit 1
        fi
        ;;
    esac
done
[ "$found" -gt 0 ] || { echo "no object table files given"; exit 1; }
echo "$found object table files, no start-up code"
