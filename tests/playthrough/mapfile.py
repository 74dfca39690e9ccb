"""The level map files of the play-throughs, read and written by the tests'
own code from the format the game writes:

"ACHTUNG!", version 261, a "MAP " chunk of two bytes, then "LAYR": its
size, the layer count, and per layer its width and height, 32 bytes of
tileset settings, its plane count and the planes ("MAIN": tileset x and y
of each cell, 255 for an empty one; "DATA": a byte per cell), each a zlib
stream after its length.
"""

import struct
import zlib

SETTINGS = "<HHBBIIffBBBfBBB"
EMPTY = (255, 255)


class MapError(Exception):
    pass


def read_layers(path):
    """The layers of a map file: a list of (width, height, tiles, data), the
    planes as bytes (a missing data plane reads as zero bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    at = [0]

    def take(fmt):
        size = struct.calcsize(fmt)
        if at[0] + size > len(data):
            raise MapError("the file ends at byte %d" % at[0])
        values = struct.unpack_from(fmt, data, at[0])
        at[0] += size
        return values if len(values) > 1 else values[0]

    def block():
        length = take("<I")
        if at[0] + length > len(data):
            raise MapError("a plane runs past the end")
        raw = zlib.decompress(data[at[0]:at[0] + length])
        at[0] += length
        return raw

    if data[:8] != b"ACHTUNG!":
        raise MapError("no map header")
    at[0] = 8
    take("<H")
    if take("<4s") != b"MAP ":
        raise MapError("no MAP chunk")
    take("<IH")
    if take("<4s") != b"LAYR":
        raise MapError("no LAYR chunk")
    take("<I")
    layers = []
    for _ in range(take("<H")):
        width, height = take("<ii")
        take(SETTINGS)
        tiles, plane = None, bytes(width * height)
        for _ in range(take("<B")):
            kind = take("<4s")
            if kind == b"MAIN":
                tiles = block()
            elif kind == b"DATA":
                take("<BI")
                plane = block()
            else:
                raise MapError("an unknown plane %r" % kind)
        if tiles is None or len(tiles) != width * height * 2:
            raise MapError("a layer's cells do not fill %d x %d" % (width, height))
        layers.append((width, height, tiles, plane))
    return layers


def map_bytes(layers):
    """A map file of layers given as read_layers gives them (data None for a
    layer without a data plane)."""
    body = struct.pack("<H", len(layers))
    for width, height, tiles, data in layers:
        body += struct.pack("<ii", width, height)
        body += struct.pack(SETTINGS, 12, 12, 0, 255, 0, 0, 1.0, 1.0, 0, 0, 1, 1.0, 255, 255,
                            255)
        body += struct.pack("<B", 1 if data is None else 2)
        packed = zlib.compress(bytes(tiles))
        body += b"MAIN" + struct.pack("<I", len(packed)) + packed
        if data is not None:
            packed = zlib.compress(bytes(data))
            body += b"DATA" + struct.pack("<BI", 1, 0) + struct.pack("<I", len(packed)) + packed
    return (b"ACHTUNG!" + struct.pack("<H", 261) + b"MAP " + struct.pack("<IH", 2, 0) +
            b"LAYR" + struct.pack("<I", len(body)) + body)


def write_map(path, layers):
    with open(path, "wb") as f:
        f.write(map_bytes(layers))


def tiles_where(width, height, tile, where):
    """A tile plane of width x height: tile on the cells where(x, y) holds,
    the others empty."""
    tiles = bytearray(bytes(EMPTY) * (width * height))
    for y in range(height):
        for x in range(width):
            if where(x, y):
                tiles[2 * (y * width + x):2 * (y * width + x) + 2] = bytes(tile)
    return bytes(tiles)
