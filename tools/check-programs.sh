#!/usr/bin/env bash
# Checks that everything in tools/programs.tsv resolves: the programs the
# build, the scripts and the tests call, the files they need and the Python
# modules the generators import. A missing one fails with its package, so a
# fresh machine cannot pass only because another one had it installed.
set -uo pipefail
cd "$(dirname "$0")/.."
fail=0
while IFS=$'\t' read -r kind name package used; do
    case "$kind" in
    '' | '#'*) continue ;;
    program) command -v "$name" >/dev/null 2>&1 && continue ;;
    file) [ -e "$name" ] && continue ;;
    python) python3 -c "import $name" >/dev/null 2>&1 && continue ;;
    *)
        echo "check-programs: unknown kind '$kind' for $name"
        fail=1
        continue
        ;;
    esac
    echo "check-programs: $kind $name is missing (used by $used): install package $package"
    fail=1
done < tools/programs.tsv
# Every package named here must be in the install list, or a fresh machine
# never gets it.
. tools/setup.sh
for package in $(grep -v '^#' tools/programs.tsv | cut -f3 | sort -u); do
    # mawk and grep are part of every Debian system.
    case " ${WUVOLO_PACKAGES[*]} mawk grep " in
    *" $package "*) ;;
    *)
        echo "check-programs: package $package is not in the install list of tools/setup.sh"
        fail=1
        ;;
    esac
done
exit $fail
