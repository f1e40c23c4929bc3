#!/usr/bin/env python3
"""Writes panels of the contact sheet's tool as PNG files, for the web app's screenshots.

    ppm-to-png.py PANELS.TXT FOLDER CAPTION=NAME.png ...

PANELS.TXT is the tool's list ("file<TAB>caption" a line, the files beside it, binary PPM of at
most 4096 x 4096 pixels); each CAPTION's panel is written as FOLDER/NAME.png, an RGB PNG, through a
temporary file linked into place (never over a file of that name). Only the standard library.
"""
import os
import struct
import sys
import tempfile
import zlib

LARGEST = 4096


def read_ppm(path):
    with open(path, 'rb') as file:
        data = file.read(LARGEST * LARGEST * 3 + 64)
    fields, at = [], 0
    while len(fields) < 4:
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        start = at
        while at < len(data) and not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b'P6' or not all(field.isdigit() for field in fields[1:]):
        raise ValueError(f'{path} is not a binary PPM')
    width, height, top = (int(field) for field in fields[1:])
    pixels = data[at + 1:at + 1 + width * height * 3]
    if not (0 < width <= LARGEST and 0 < height <= LARGEST) or top != 255 or \
            len(pixels) != width * height * 3:
        raise ValueError(f'{path}: {width} x {height} of 0..{top} is not what it holds')
    return width, height, pixels


def png(width, height, pixels):
    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body +
                struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    rows = b''.join(b'\0' + pixels[y * width * 3:(y + 1) * width * 3] for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) < 4 or not all('=' in pair for pair in sys.argv[3:]):
        sys.exit(__doc__.strip().splitlines()[2].strip())
    listing, folder = sys.argv[1], sys.argv[2]
    panels = {}
    with open(listing, encoding='utf-8') as lines:
        for line in lines:
            file, _, caption = line.rstrip('\n').partition('\t')
            panels[caption] = os.path.join(os.path.dirname(listing), file)
    for pair in sys.argv[3:]:
        caption, name = pair.rsplit('=', 1)
        if caption not in panels:
            sys.exit(f'ppm-to-png: no panel "{caption}" in {listing}')
        written = png(*read_ppm(panels[caption]))
        descriptor, temporary = tempfile.mkstemp(prefix='.' + name, dir=folder)
        try:
            with os.fdopen(descriptor, 'wb') as file:
                file.write(written)
            os.chmod(temporary, 0o644)
            # Linked, never replacing a file of that name (the site's folder starts empty).
            os.link(temporary, os.path.join(folder, name))
        finally:
            os.unlink(temporary)


if __name__ == '__main__':
    main()
