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
levels=1
paths=0
specials=0
[levels]
0X=3
0Y=3
0Z=0
0dir=0
0state=2
0number=1
0style=0
0file=1level
0name=Draft level
0colour=2,3
0clearcolour=2,2
[tiles]
changed=
