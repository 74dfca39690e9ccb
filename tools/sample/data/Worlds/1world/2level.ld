[general]
name=Draft map
author=
subtitle=
palette=default.png
paletteroot=1
music=map
localmusic=0
particles=
leveltype=1
levels=0
paths=0
specials=0
[tiles]
changed=
