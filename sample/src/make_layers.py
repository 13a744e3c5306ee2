#!/usr/bin/env python3
"""Writes the sample production's 2D layer images into data/texturas: the
loading screen, the sky background, the title board, the vignette overlay,
the moving glow and the scrolling strip. Run from sample/; the outputs are
committed, so this is only needed to change them.

Pictures are given as they should look on screen. BOARD and OVERLAY layers
show their image upside down (their texture's top row lands on their bottom
edge), so those files are written flipped."""
import math, os, struct, zlib

def png(path, width, height, pixel, flip=False):
    """pixel(x, y) -> (r, g, b) with y = 0 the top row on screen."""
    raw = bytearray()
    for row in range(height):
        y = height - 1 - row if flip else row
        raw.append(0)  # no filter
        for x in range(width):
            raw += bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(bytes(raw), 9)))
        f.write(chunk(b'IEND', b''))

# 5 x 7 capitals for the words the pictures spell.
GLYPHS = {
    'A': ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
    'C': ['01111', '10000', '10000', '10000', '10000', '10000', '01111'],
    'D': ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
    'E': ['11111', '10000', '10000', '11110', '10000', '10000', '11111'],
    'G': ['01111', '10000', '10000', '10111', '10001', '10001', '01111'],
    'M': ['10001', '11011', '10101', '10101', '10001', '10001', '10001'],
    'N': ['10001', '11001', '10101', '10011', '10001', '10001', '10001'],
    'O': ['01110', '10001', '10001', '10001', '10001', '10001', '01110'],
    'R': ['11110', '10001', '10001', '11110', '10100', '10010', '10001'],
    'S': ['01111', '10000', '10000', '01110', '00001', '00001', '11110'],
    'T': ['11111', '00100', '00100', '00100', '00100', '00100', '00100'],
    '.': ['00000', '00000', '00000', '00000', '00000', '01100', '01100'],
}

def text_mask(word, width, height, scale):
    """A function (x, y) -> 0..1 that is 1 on the letters of `word`, centred."""
    cols = len(word) * 6 - 1
    left = (width - cols * scale) // 2
    top = (height - 7 * scale) // 2
    def inside(x, y):
        gx, gy = (x - left) // scale, (y - top) // scale
        if gx < 0 or gy < 0 or gy >= 7 or gx >= cols or gx % 6 == 5:
            return 0.0
        return 1.0 if GLYPHS[word[gx // 6]][gy][gx % 6] == '1' else 0.0
    return inside

def loading_screen(path):
    # Dark blue with "CARGANDO..." (a BACKGROUND: upright).
    mask = text_mask('CARGANDO...', 256, 128, 3)
    def pixel(x, y):
        shade = 20 + 30 * y / 127
        m = mask(x, y)
        return (shade * 0.3 + 230 * m, shade * 0.4 + 200 * m, shade * 1.6 + 90 * m)
    png(path, 256, 128, pixel)

def sky(path):
    # A night-blue gradient, lighter towards the horizon (a BACKGROUND).
    def pixel(x, y):
        t = y / 63
        return (8 + 40 * t, 10 + 50 * t, 40 + 90 * t)
    png(path, 64, 64, pixel)

def title(path):
    # "TESMAR" in warm letters with a soft glow, on black: the BOARD adds it.
    mask = text_mask('TESMAR', 512, 128, 12)
    def pixel(x, y):
        glow = 0.0
        for dx, dy in ((-4, 0), (4, 0), (0, -4), (0, 4)):
            glow += mask(x + dx, y + dy)
        m = mask(x, y)
        return (255 * m + 40 * glow, 140 * m + 20 * glow, 20 * m)
    png(path, 512, 128, pixel, flip=True)

def vignette(path):
    # 2 x source x destination: 128 leaves the picture as it is, less darkens it.
    def pixel(x, y):
        dx, dy = (x - 127.5) / 127.5, (y - 127.5) / 127.5
        r = math.sqrt(dx * dx + dy * dy)
        v = 128 if r < 0.7 else 128 - 80 * min(1.0, (r - 0.7) / 0.7)
        return (v, v, v)
    png(path, 256, 256, pixel, flip=True)

def glow(path):
    # A round cyan glow, added over the scene.
    def pixel(x, y):
        dx, dy = (x - 63.5) / 63.5, (y - 63.5) / 63.5
        k = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy)) ** 2
        return (120 * k, 220 * k, 255 * k)
    png(path, 128, 128, pixel, flip=True)

def strip(path):
    # Diagonal bands that repeat across the width, for the texture scroll.
    def pixel(x, y):
        band = 0.5 + 0.5 * math.sin(2 * math.pi * (x + y) / 32.0)
        edge = math.sin(math.pi * (y + 0.5) / 64.0)
        k = band * edge
        return (200 * k, 80 * k, 160 * k)
    png(path, 256, 64, pixel, flip=True)

def main():
    os.makedirs('data/texturas', exist_ok=True)
    loading_screen('data/texturas/carga.png')
    sky('data/texturas/cielo.png')
    title('data/texturas/titulo.png')
    vignette('data/texturas/vineta.png')
    glow('data/texturas/destello.png')
    strip('data/texturas/franja.png')

if __name__ == '__main__':
    main()
