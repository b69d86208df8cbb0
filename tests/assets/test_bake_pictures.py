# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/bake-pictures' GIF reader: the indices and palette of GIFs written
# here, and each kind of GIF it refuses rather than bake wrongly.
#   usage: python3 test_bake_pictures.py <scripts/bake-pictures>
import importlib.machinery
import importlib.util
import os
import shutil
import struct
import sys
import tempfile
import unittest


def load_baker(path):
    # Loaded from the source tree, which gets no byte code of it.
    sys.dont_write_bytecode = True
    loader = importlib.machinery.SourceFileLoader("bake_pictures", path)
    found = importlib.util.spec_from_loader("bake_pictures", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def lzw(indices, min_code_size):
    # Each pixel its own code after a clear, so the code size never grows:
    # valid LZW that any reader must follow.
    clear, size = 1 << min_code_size, min_code_size + 1
    codes = []
    for i in indices:
        codes += [clear, i]
    codes.append(clear + 1)
    value = bits = 0
    out = bytearray()
    for code in codes:
        value |= code << bits
        bits += size
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        out.append(value)
    return bytes(out)


def gif(width, height, palette, indices, transparent=None, frame=None, interlaced=False,
        code_size=2):
    bits = max(1, (len(palette) - 1).bit_length())
    table = b"".join(bytes(c) for c in palette) + bytes(3 * ((1 << bits) - len(palette)))
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | (bits - 1), 0, 0) + table
    if transparent is not None:
        out += b"\x21\xf9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    left, top, w, h = frame or (0, 0, width, height)
    out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0x40 if interlaced else 0)
    data = lzw(indices, code_size)
    out += bytes([code_size])
    for i in range(0, len(data), 255):
        out += bytes([len(data[i : i + 255])]) + data[i : i + 255]
    return out + b"\x00\x3b"


RED, WHITE, BLUE, BLACK = (255, 0, 0), (255, 255, 255), (0, 0, 255), (0, 0, 0)


class BakeGif(unittest.TestCase):
    def test_indices_palette_and_rows(self):
        pixels = [0, 1, 2, 3, 2, 1]
        width, height, form, colours, stride, rows = baker.bake_gif(
            gif(3, 2, [RED, WHITE, BLUE, BLACK], pixels, transparent=1)
        )
        self.assertEqual((width, height, form, stride), (3, 2, baker.INDEXED8, 4))
        # Rows padded to four bytes, as QImage pads its own.
        self.assertEqual(rows, bytes([0, 1, 2, 0, 3, 2, 1, 0]))
        self.assertEqual(len(colours), 256)
        self.assertEqual(colours[:4], [0xFFFF0000, 0, 0xFF0000FF, 0xFF000000])
        self.assertEqual(set(colours[4:]), {0})

    def test_image_over_several_blocks(self):
        width, height = 100, 10
        pixels = [(x // 7 + y) % 4 for y in range(height) for x in range(width)]
        data = gif(width, height, [RED, WHITE, BLUE, BLACK], pixels)
        self.assertEqual(baker.read_gif(data)[4], bytes(pixels))

    def test_transparent_index_past_the_palette(self):
        colours = baker.bake_gif(gif(2, 1, [RED, WHITE], [0, 3], transparent=3, code_size=2))[3]
        self.assertEqual(colours[:4], [0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0])

    def test_refused(self):
        good = gif(2, 2, [RED, WHITE], [0, 1, 1, 0])
        cases = {
            "past the palette": gif(2, 1, [RED, WHITE], [0, 3]),
            "the image does not cover": gif(4, 4, [RED, WHITE], [0, 1, 1, 0], frame=(1, 1, 2, 2)),
            "interlaced": gif(2, 2, [RED, WHITE], [0, 1, 1, 0], interlaced=True),
            "not a GIF": b"PNG" + good[3:],
            "data ends inside the image descriptor": good[:25],
            "data ends inside a block": good[:-3],
        }
        for why, data in cases.items():
            with self.subTest(why):
                with self.assertRaises(baker.BadPicture) as caught:
                    baker.bake_gif(data)
                self.assertIn(why, str(caught.exception))


class LoadBaker(unittest.TestCase):
    def test_leaves_no_byte_code(self):
        # Beside the script, byte code would land in the source tree and in
        # a source package made from it.
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, "bake-pictures")
            shutil.copy(BAKER_PATH, copy)
            sys.dont_write_bytecode = False
            load_baker(copy)
            self.assertEqual(os.listdir(folder), ["bake-pictures"])


if __name__ == "__main__":
    BAKER_PATH = sys.argv.pop(1)
    baker = load_baker(BAKER_PATH)
    unittest.main()
