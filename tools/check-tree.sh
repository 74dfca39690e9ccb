#!/usr/bin/env bash
# Cheap checks of the source tree that CI runs before the tests:
#  - platform calls stay behind their modules (SDL in base/platform*, GL in
#    the render, fbo and shader modules, the Lua C API in the Lua bridge);
#  - generated files exist, are tracked and match their generators.
set -uo pipefail
cd "$(dirname "$0")/.."
fail=0

stray() {
    # stray <pattern> <allowed path regex> <what>
    local hits
    hits=$(grep -rlE "$1" base generated 2>/dev/null | grep -vE "$2" || true)
    if [ -n "$hits" ]; then
        echo "check-tree: $3 included outside its modules:"
        echo "$hits"
        fail=1
    fi
}
stray '#include *[<"]SDL' '^base/(platform[^/]*|commonmain)\.(cpp|h)$|^base/media[^/]*\.cpp$|^base/objects/joytokey\.cpp$' 'SDL'
stray '#include *[<"](GL/|SDL_opengl)' '^base/(render[^/]*|fbo|glslshader|platform[^/]*)\.(cpp|h)$' 'OpenGL'
stray '#include *[<"](lua|lauxlib|lualib)' '^base/objects/luaext[^/]*\.(cpp|h)$' 'Lua C API'

# The generators run on a copy of the tree, so the check changes nothing
# and needs no git: whatever they write must already be here, byte for byte,
# and in a git checkout also be tracked.
if [ -x tools/generate.sh ]; then
    copy=$(mktemp -d /tmp/wuvolo-check-tree.XXXXXX)
    trap 'rm -rf "$copy"' EXIT
    tar -cf - --exclude='./build*' --exclude=./.git . | tar -xf - -C "$copy"
    touch "$copy/.check-tree-stamp"
    if ! (cd "$copy" && tools/generate.sh >/dev/null); then
        echo "check-tree: tools/generate.sh failed"
        fail=1
    fi
    in_git=0
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        in_git=1
    fi
    outputs=$(cd "$copy" && find . -type f -newer .check-tree-stamp | sed 's|^\./||' | sort)
    if [ -z "$outputs" ]; then
        echo "check-tree: the generators wrote nothing"
        fail=1
    fi
    for f in $outputs; do
        if [ ! -f "$f" ]; then
            echo "check-tree: generated file $f is missing; run tools/generate.sh"
            fail=1
        elif ! cmp -s "$f" "$copy/$f"; then
            echo "check-tree: $f differs from its generator's output; run tools/generate.sh"
            diff -u "$f" "$copy/$f" | head -20
            fail=1
        elif [ $in_git = 1 ] && ! git ls-files --error-unmatch -- "$f" >/dev/null 2>&1; then
            echo "check-tree: generated file $f is not tracked by git"
            fail=1
        fi
    done
fi
exit $fail
