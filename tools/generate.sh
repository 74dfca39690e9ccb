#!/usr/bin/env bash
# Runs every generator of the tree; check-tree.sh fails when their output
# differs from what is committed.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 tools/gen_sound_names.py
python3 tools/gen_shaders.py
python3 tools/gen_movement_tables.py
python3 tools/gen_objects.py
python3 tools/gen_createbyname.py
python3 tools/gen_intern.py
python3 tools/gen_profanity.py
python3 tools/gen_unicode_case.py
python3 tools/gen_sheet.py
