[general]
name=Under and up
author=
subtitle=
customparent=106level
palette=default.png
paletteroot=1
music=tuvo
localmusic=0
particles=bubbles
leveltype=0
levels=0
paths=0
specials=0
[tiles]
changed=
