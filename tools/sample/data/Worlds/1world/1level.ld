[general]
name=First draft
author=
subtitle=
palette=default.png
paletteroot=1
music=tuvo
localmusic=0
particles=
leveltype=0
levels=0
paths=0
specials=0
[tiles]
changed=
