#!/usr/bin/env python3
"""The object generator on copies of its tables: the catalogue as it is
generates; a string that is no interned string, or a change in how many
animated types store no initial alterables, ends the generation with a
message naming the fault. Usage: test_gen_objects.py <source tree>."""
import os
import shutil
import subprocess
import sys
import tempfile

source = sys.argv[1]
failures = []


def run(edit):
    """Runs tools/gen_objects.py on a copy of the tables after edit(path of
    the copy's tools/catalogue); its exit status and message."""
    with tempfile.TemporaryDirectory() as root:
        tools = os.path.join(root, "tools")
        os.makedirs(os.path.join(root, "generated"))
        os.makedirs(tools)
        for name in ("gen_objects.py", "gencommon.py"):
            shutil.copy(os.path.join(source, "tools", name), tools)
        for folder in ("catalogue", "intern"):
            shutil.copytree(os.path.join(source, "tools", folder), os.path.join(tools, folder))
        edit(os.path.join(tools, "catalogue"))
        done = subprocess.run([sys.executable, os.path.join(tools, "gen_objects.py")],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


def replace(path, old, new):
    text = open(path, encoding="utf-8").read()
    if old not in text:
        failures.append("%s holds no %r" % (os.path.basename(path), old))
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def check(what, edit, fails, message=""):
    status, err = run(edit)
    if (status != 0) != fails or message not in err:
        failures.append("%s: status %d, message %r" % (what, status, err))


check("the catalogue as it is", lambda cat: None, False)
# Interned string 32 is "Hello I like to stream a lot heh".
check("a drifted initial string",
      lambda cat: replace(os.path.join(cat, "alterables.tsv"),
                          "Hello I like to stream a lot heh", "Hello i like to stream a lot heh"),
      True, "string F 'Hello i like to stream a lot heh' is not an interned string")
check("a text of no interned string",
      lambda cat: replace(os.path.join(cat, "alterables.tsv"),
                          "DataGeneral_1\tstring\tG\thmhmh", "DataGeneral_1\tstring\tG\thmhm"),
      True, "is not an interned string")
# The slider stores only K = -1: without it one more type stores nothing.
check("one more type without initial alterables",
      lambda cat: replace(os.path.join(cat, "alterables.tsv"),
                          "EditorSlider_226\tvalue\tK\t-1\n", ""),
      True, "no_initial_alterables is 93, the catalogue must have 92")

if failures:
    sys.exit("\n".join(failures))
