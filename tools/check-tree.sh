#!/usr/bin/env bash
# Cheap checks of the source tree that CI runs before the tests:
#  - platform calls stay behind their modules (SDL in base/platform*, GL in
#    the render, fbo and shader modules, the Lua C API in the Lua bridge);
#  - generated files match their generators.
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

if [ -x tools/generate.sh ]; then
    tools/generate.sh >/dev/null || fail=1
    if ! git diff --quiet -- generated tools 2>/dev/null; then
        echo "check-tree: generated files differ from their generators' output:"
        git diff --stat -- generated tools
        fail=1
    fi
fi
exit $fail
