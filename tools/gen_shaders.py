#!/usr/bin/env python3
"""Writes generated/shaders.h, generated/shaders.cpp and generated/effects.cpp
from tools/shaders.tsv (the shader classes), tools/shader_uniforms.tsv (their
uniforms) and tools/effects.tsv (the effect table). The binders are
straight-line: one setter call per parameter, in table order, with the name's
hash as a constant (checked against the runtime hash at compile time) and the
class's location static. A uniform's parameter name gives the hash and the
static; its GLSL name is only asked of the program.

The tables are checked before anything is written: the totals of each binder
group, no two names of one class sharing a hash, no two names of the whole set
sharing one unless they differ only in case, and each class's effect ids
selecting that class and its binder."""
import os
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
tools = os.path.join(root, "tools")
gen = os.path.join(root, "generated")

def rows(name):
    lines = [l.rstrip("\n") for l in open(os.path.join(tools, name), encoding="utf-8")]
    lines = [l for l in lines if l and not l.startswith("#")]
    head = lines[0].split("\t")
    return [dict(zip(head, l.split("\t"))) for l in lines[1:]]

# The hash of shader parameter names (base/shaderparams.cpp); checked here so
# that no two names of the set collide unless they differ only in case.
ASSOC = [1017] * 256
for c, v in zip("0123456789", [0, 215, 255, 40, 220, 50, 105, 80, 55, 0]):
    ASSOC[ord(c)] = v
for c, v in zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                [45, 100, 15, 210, 10, 40, 130, 115, 65, 1017, 150, 155, 255,
                 10, 10, 270, 0, 105, 95, 35, 275, 400, 330, 5, 0, 0]):
    ASSOC[ord(c)] = v
    ASSOC[ord(c.lower())] = v
ASSOC[ord("_")] = 210

def phash(s):
    b = s.encode()
    a = lambda i: ASSOC[b[i]]
    n = len(b)
    if n == 1:
        return (1 + a(0) + a(0)) & 0xFFFFFFFF
    h = n + a(1) + a(0) + a(n - 1)
    if n >= 4:
        h += a(3)
    if n >= 6:
        h += a(5)
    return h & 0xFFFFFFFF

# Known hashes of the runtime's function; the generated code asserts them too.
HASH_EXAMPLES = {"radius": 411, "pattern": 472, "image": 465, "tex": 53, "scale_factor": 592}
for name, value in HASH_EXAMPLES.items():
    if phash(name) != value:
        sys.exit("hash of %s is %d, not %d" % (name, phash(name), value))

SETTERS = {"1f": "set_float", "1i": "set_int", "4f": "set_vec4"}
MODES = {"direct": "set_image", "linear": "set_linear_image",
         "wrap": "set_wrap_image", "linearwrap": "set_linear_wrap_image"}
# Per binder group: classes, float, int, colour and texture parameters.
TOTALS = {"1": (51, 235, 39, 29, 7), "2": (39, 201, 33, 67, 11)}
BLENDS = ["default", "additive", "additive_alpha", "darken", "subtract",
          "subtract_unweighted", "multiply", "premultiplied"]

shaders = rows("shaders.tsv")
effects = rows("effects.tsv")
if len(shaders) != 110:
    sys.exit("expected 110 shader classes, found %d" % len(shaders))
if [int(e["id"]) for e in effects] != list(range(1, 116)):
    sys.exit("effects.tsv must list ids 1 to 115 in order")

by_class = {s["class"]: s for s in shaders}
for s in shaders:
    s["uniforms_l"] = []
for u in rows("shader_uniforms.tsv"):
    s = by_class.get(u["class"])
    if s is None:
        sys.exit("shader_uniforms.tsv: unknown class %s" % u["class"])
    if any(p == u["parameter"] for p, _, _ in s["uniforms_l"]):
        sys.exit("%s: parameter %s listed twice" % (u["class"], u["parameter"]))
    s["uniforms_l"].append((u["parameter"], u["glsl"], u["kind"]))

seen = {}
for s in shaders:
    s["textures_l"] = [] if s["textures"] == "-" else [t.split(":") for t in s["textures"].split(",")]
    if len(s["textures_l"]) > 4:
        sys.exit(s["class"] + ": more than 4 texture parameters")
    for name in [u[0] for u in s["uniforms_l"]] + [t[0] for t in s["textures_l"]]:
        h = phash(name)
        other = seen.setdefault(h, name)
        if other.lower() != name.lower():
            sys.exit("hash collision: %s and %s" % (name, other))
    names = [u[0] for u in s["uniforms_l"]] + [t[0] for t in s["textures_l"]]
    if len({phash(n) for n in names}) != len(names):
        sys.exit(s["class"] + ": two parameters share a hash")
    for t in s["textures_l"]:
        if len(t) != 2 or t[1] not in MODES:
            sys.exit("%s: texture %s has no binding" % (s["class"], t[0]))
    if s["binder"] != "-":
        for n, _, k in s["uniforms_l"]:
            if k not in SETTERS:
                sys.exit("%s: uniform %s has no kind" % (s["class"], n))

for group, want in TOTALS.items():
    cls = [s for s in shaders if s["binder"] == group]
    kinds = [k for s in cls for _, _, k in s["uniforms_l"]]
    got = (len(cls), kinds.count("1f"), kinds.count("1i"), kinds.count("4f"),
           sum(len(s["textures_l"]) for s in cls))
    if got != want:
        sys.exit("binder group %s: classes, float, int, colour, texture %s, not %s"
                 % (group, got, want))
if {s["binder"] for s in shaders} - set(TOTALS) - {"-"}:
    sys.exit("shaders.tsv: unknown binder group")

by_object = {s["object"]: s for s in shaders}
by_id = {int(e["id"]): e for e in effects}
for s in shaders:
    ids = [] if s["effects"] == "-" else [int(i) for i in s["effects"].split(",")]
    if (s["binder"] == "-") != (not ids):
        sys.exit("%s: a binder class lists its effect ids, and only it" % s["class"])
    for i in ids:
        e = by_id.get(i)
        if e is None or e["object"] != s["object"] or e["parameters"] != "binder":
            sys.exit("effect %d must select %s and its binder" % (i, s["class"]))
for e in effects:
    s = by_object.get(e["object"])
    if e["parameters"] == "binder" and (s is None or e["id"] not in s["effects"].split(",")):
        sys.exit("effect %s runs a binder its class does not list" % e["id"])

HEADER = ("// Generated by tools/gen_shaders.py from tools/shaders.tsv,"
          " tools/shader_uniforms.tsv and tools/effects.tsv; do not edit.")

h = [HEADER,
     "#ifndef QUILLRUN_GENERATED_SHADERS_H",
     "#define QUILLRUN_GENERATED_SHADERS_H",
     "",
     '#include "glslshader.h"',
     "",
     "class ShaderParameters;",
     ""]
for s in shaders:
    c = s["class"]
    h.append("class %s : public BaseShader" % c)
    h.append("{")
    h.append("public:")
    for n, _, _ in s["uniforms_l"]:
        h.append("    static int %s;" % n)
    h.append("    %s();" % c)
    if s["uniforms_l"]:
        h.append("    void initialize_parameters() override;")
    if s["binder"] != "-":
        h.append("    static void set_parameters(ShaderParameters *params);")
    h.append("};")
    h.append("extern %s %s;" % (c, s["object"]))
    h.append("")
h += ["// The %d static objects in table order, ended by none." % len(shaders),
      "extern BaseShader *const all_shaders[%d];" % (len(shaders) + 1),
      "",
      "#endif",
      ""]

cpp = [HEADER,
       '#include "generated/shaders.h"',
       "",
       '#include "shaderparams.h"',
       "",
       "// The runtime's name hash against values worked out by hand."]
for name, value in HASH_EXAMPLES.items():
    cpp.append('static_assert(hash_shader_parameter("%s", %d) == %du, "hash of %s");'
               % (name, len(name), value, name))
cpp.append("")
for s in shaders:
    c = s["class"]
    tex = s["textures_l"]
    names = ", ".join('"%s"' % t[0] for t in tex)
    params = "TextureParameters{%d, {%s}}" % (len(tex), names)
    for n, _, _ in s["uniforms_l"]:
        cpp.append("int %s::%s = -1;" % (c, n))
    cpp.append("%s::%s() : BaseShader(%s, %s, %s) {}" % (c, c, s["asset"], s["flags"], params))
    if s["uniforms_l"]:
        cpp.append("void %s::initialize_parameters()" % c)
        cpp.append("{")
        for n, glsl, _ in s["uniforms_l"]:
            cpp.append('    %s = get_uniform("%s");' % (n, glsl))
        cpp.append("}")
    if s["binder"] != "-":
        cpp.append("void %s::set_parameters(ShaderParameters *params)" % c)
        cpp.append("{")
        for n in [u[0] for u in s["uniforms_l"]] + [t[0] for t in tex]:
            cpp.append('    static_assert(hash_shader_parameter("%s", %d) == %du, "%s");'
                       % (n, len(n), phash(n), n))
        for n, _, k in s["uniforms_l"]:
            cpp.append("    %s(params, %du, %s);" % (SETTERS[k], phash(n), n))
        for i, (n, m) in enumerate(tex):
            cpp.append("    %s(params, %du, %d); // %s" % (MODES[m], phash(n), i, n))
        if not s["uniforms_l"] and not tex:
            cpp.append("    (void)params;")
        cpp.append("}")
    cpp.append("%s %s;" % (c, s["object"]))
    cpp.append("")
cpp.append("BaseShader *const all_shaders[%d] = {" % (len(shaders) + 1))
for s in shaders:
    cpp.append("    &%s," % s["object"])
cpp += ["    nullptr,", "};", ""]

eff = [HEADER,
       '#include "generated/shaders.h"',
       "",
       "// Indexed by effect id; rows 0 and 28 select nothing.",
       "const EffectRow effect_table[EFFECT_COUNT] = {",
       "    {nullptr, BLEND_DEFAULT, false, nullptr}, // 0"]
for e in effects:
    if e["object"] == "-":
        eff.append("    {nullptr, BLEND_DEFAULT, false, nullptr}, // %s" % e["id"])
        continue
    s = by_object.get(e["object"])
    if s is None:
        sys.exit("effect %s: unknown shader object %s" % (e["id"], e["object"]))
    if e["blend"] not in BLENDS:
        sys.exit("effect %s: unknown blend %s" % (e["id"], e["blend"]))
    binder = "nullptr"
    if e["parameters"] == "binder":
        if s["binder"] == "-":
            sys.exit("effect %s: %s has no binder" % (e["id"], s["class"]))
        binder = "&%s::set_parameters" % s["class"]
    eff.append("    {&%s, BLEND_%s, %s, %s}, // %s" % (
        e["object"], e["blend"].upper(), "true" if e["begin"] == "object" else "false",
        binder, e["id"]))
eff += ["};", ""]

# The sample asset file: real fragment sources for the programs the runtime
# and its tests draw with, stubs for the rest that use every uniform and
# sampler of their class (GLSL drops unused uniforms).
# One real program per binder family besides, so that tests can see a
# parameter's way from the table to the picture.
REAL = {"texture_shader": "texture.frag.glsl", "font_shader": "font.frag.glsl",
        "subtract_shader": "texture.frag.glsl", "pixelscale_shader": "pixelscale.frag.glsl",
        "tuvotexture_shader": "tuvotexture.frag.glsl",
        "simplemask_shader": "simplemask.frag.glsl", "tint_shader": "tint.frag.glsl",
        "mixer_shader": "mixer.frag.glsl", "inkremovecolor_shader": "inkremovecolor.frag.glsl",
        "brightsat_shader": "brightsat.frag.glsl",
        "circularmask_shader": "circularmask.frag.glsl",
        "patternoverlay_shader": "patternoverlay.frag.glsl",
        "coordmap_shader": "coordmap.frag.glsl",
        "brightnesscontrast_shader": "brightnesscontrast.frag.glsl"}
GLSL_TYPES = {"1f": "float", "1i": "int", "4f": "vec4", "-": "float"}
sample = os.path.join(tools, "sample")
stubs = {}
for s in shaders:
    if s["object"] in REAL:
        continue
    decl = ["uniform sampler2D texture;"]
    use = []
    flags = int(s["flags"])
    if flags & 1:
        decl += ["uniform sampler2D background_texture;", "uniform vec4 backtex_offset;"]
        use += ["texture2D(background_texture, backtex_offset.xy).a", "dot(backtex_offset, vec4(1.0))"]
    if flags & 2:
        decl.append("uniform vec2 texture_size;")
        use.append("dot(texture_size, vec2(1.0))")
    for n, _ in s["textures_l"]:
        decl.append("uniform sampler2D %s;" % n)
        use.append("texture2D(%s, gl_TexCoord[0].xy).a" % n)
    for _, n, k in s["uniforms_l"]:
        t = GLSL_TYPES[k]
        decl.append("uniform %s %s;" % (t, n))
        use.append({"float": n, "int": "float(%s)" % n, "vec4": "dot(%s, vec4(1.0))" % n}[t])
    lines = ["// Generated by tools/gen_shaders.py from tools/shaders.tsv and"
             " tools/shader_uniforms.tsv; do not edit.",
             "// Stand-in for %s: the plain texture, reading every uniform and" % s["class"],
             "// sampler so that none is dropped.",
             "#version 120"] + decl + ["", "void main()", "{",
             "    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;"]
    if use:
        lines.append("    float k = %s;" % ("\n        + ".join(use)))
        lines.append("    if (k == 12345.5)")
        lines.append("        gl_FragColor.r += 0.001;")
    lines += ["}", ""]
    stubs["shaders/stub/%s.frag.glsl" % s["object"]] = lines

manifest = ["# Generated by tools/gen_shaders.py from tools/shaders.tsv; do not edit.",
            "# Shader items of the sample asset file: shader <id> <vertex> <fragment>,",
            "# paths relative to this file. Ids are the shader section's item numbers."]
for s in sorted(shaders, key=lambda s: int(s["asset"])):
    frag = ("shaders/" + REAL[s["object"]] if s["object"] in REAL
            else "shaders/stub/%s.frag.glsl" % s["object"])
    manifest.append("shader %s shaders/default.vert.glsl %s" % (s["asset"], frag))
manifest.append("")

os.makedirs(os.path.join(sample, "shaders", "stub"), exist_ok=True)
outputs = [(os.path.join(gen, "shaders.h"), h), (os.path.join(gen, "shaders.cpp"), cpp),
           (os.path.join(gen, "effects.cpp"), eff),
           (os.path.join(sample, "shaders.manifest"), manifest)]
outputs += [(os.path.join(sample, p), l) for p, l in sorted(stubs.items())]
for path, lines in outputs:
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
