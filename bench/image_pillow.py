#!/usr/bin/env python3
"""Pillow doing the work of bench_image_bench's rows, for the same figures.

Prints Mpixel/s of the 4096x4096 RGBA8 source for each row (best of a few
runs), to set beside the engine's rows of bench_image_bench. Pillow has no
four-channel float mode, so the RGBA8 -> RGBAF row is left out; its trilinear
counterpart is the bilinear filter, as with libvips.

usage: taskset -c N python3 bench/image_pillow.py [runs]   (a python3 with Pillow: Debian's python3-pil)
"""
import sys
import time

from PIL import Image

SIZE = 4096
RESIZED = 3000


def source():
    # The same kind of picture as the engine's benchmark: gradients with noise.
    data = bytearray(SIZE * SIZE * 4)
    state = 1
    i = 0
    for y in range(SIZE):
        for x in range(SIZE):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            data[i] = ((x >> 4) + (state >> 29)) & 255
            data[i + 1] = ((y >> 4) + ((state >> 27) & 3)) & 255
            data[i + 2] = ((x + y) >> 5) & 255
            data[i + 3] = (255 - ((x * y) >> 16)) & 255
            i += 4
    return Image.frombytes("RGBA", (SIZE, SIZE), bytes(data))


def mipmaps(img):
    level = img
    while level.width > 1 or level.height > 1:
        level = level.reduce(2) if level.width > 1 and level.height > 1 else level.resize((max(1, level.width // 2), max(1, level.height // 2)), Image.Resampling.BOX)
    return level


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    img = source()
    rows = [
        ("convert RGBA8 to RGB8", lambda: img.convert("RGB")),
        ("resize nearest", lambda: img.resize((RESIZED, RESIZED), Image.Resampling.NEAREST)),
        ("resize bilinear", lambda: img.resize((RESIZED, RESIZED), Image.Resampling.BILINEAR)),
        ("resize cubic", lambda: img.resize((RESIZED, RESIZED), Image.Resampling.BICUBIC)),
        ("resize trilinear (bilinear)", lambda: img.resize((RESIZED, RESIZED), Image.Resampling.BILINEAR)),
        ("resize lanczos", lambda: img.resize((RESIZED, RESIZED), Image.Resampling.LANCZOS)),
        ("generate_mipmaps", lambda: mipmaps(img)),
        ("rotate_90", lambda: img.transpose(Image.Transpose.ROTATE_90)),
    ]
    for name, work in rows:
        best = float("inf")
        for _ in range(runs):
            start = time.perf_counter()
            work()
            best = min(best, time.perf_counter() - start)
        print("%-30s %8.1f Mpixel/s" % (name, SIZE * SIZE / best / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
