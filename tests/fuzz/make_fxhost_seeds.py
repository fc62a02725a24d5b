#!/usr/bin/env python3
"""Writes the seed corpora of the fxhost parser fuzz targets.

One folder per target, <target>/corpus, a few small files each: well-formed
inputs of the kinds fxhost meets (so the fuzzer starts past the format's
first checks) and a damaged one or two. Files are built here byte by byte
(zlib and struct only), so the corpus needs nothing beyond Python to remake.
Inputs the fuzzer found faults with are kept beside them as found (for
example fxhost_png/corpus/damaged-text-length.png); this script leaves them be.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def write(target, name, data):
    folder = os.path.join(HERE, target, 'corpus')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as file:
        file.write(data if isinstance(data, bytes) else data.encode())


# PNG -------------------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)


def png(width, height, bit_depth, colour, rows, extra=b'', interlace=0):
    header = struct.pack('>IIBBBBB', width, height, bit_depth, colour, 0, 0, interlace)
    pixels = zlib.compress(b''.join(b'\x00' + row for row in rows))
    return PNG_SIGNATURE + chunk(b'IHDR', header) + extra + chunk(b'IDAT', pixels) + chunk(b'IEND', b'')


TEXTS = (chunk(b'tEXt', b'Module\x00Depth view') +
         chunk(b'zTXt', b'Parameter Blend\x00\x00' + zlib.compress(b'0.5')) +
         chunk(b'iTXt', b'Comment\x00\x00\x00en\x00Kommentar\x00tiefe \xc3\xa4') +
         chunk(b'iTXt', b'Note\x00\x01\x00\x00\x00' + zlib.compress(b'a\x00b')))


def png_seeds():
    write('fxhost_png', 'grey8-texts.png', png(2, 2, 8, 0, [b'\x00\x80', b'\xff\x10'], TEXTS))
    write('fxhost_png', 'grey16.png', png(2, 1, 16, 0, [b'\x00\x01\xff\xfe']))
    write('fxhost_png', 'grey2.png', png(4, 1, 2, 0, [b'\x1b']))
    palette = chunk(b'PLTE', b'\x00\x00\x00\xff\x00\x00') + chunk(b'tRNS', b'\x80')
    write('fxhost_png', 'palette.png', png(2, 1, 8, 3, [b'\x00\x01'], palette))
    write('fxhost_png', 'rgba-interlaced.png', png(1, 1, 8, 6, [b'\x01\x02\x03\x04'], interlace=1))
    whole = png(2, 2, 8, 0, [b'\x00\x80', b'\xff\x10'], TEXTS)
    write('fxhost_png', 'truncated.png', whole[:len(whole) - 20])


# PFM -------------------------------------------------------------------------

def pfm_seeds():
    write('fxhost_pfm', 'grey-little.pfm', b'Pf\n2 2\n-1.0\n' + struct.pack('<4f', 0.0, 0.25, 1.5, -2.0))
    write('fxhost_pfm', 'rgb-big.pfm', b'PF\n1 1\n1.0\n' + struct.pack('>3f', 1.0, 2.0, 3.0))
    write('fxhost_pfm', 'nan-inf.pfm', b'Pf\n1 2\n-1\n' + struct.pack('<2f', float('nan'), float('inf')))
    write('fxhost_pfm', 'comment.pfm', b'Pf\n# fxhost takes no comments\n1 1\n-1\n' + struct.pack('<f', 1.0))
    write('fxhost_pfm', 'short.pfm', b'Pf\n4 4\n-1.0\n' + struct.pack('<2f', 0.5, 0.5))


# OpenEXR: single-part scanline files, uncompressed -----------------------------

HALF, FLOAT = 1, 2


def attribute(name, kind, value):
    return name.encode() + b'\x00' + kind.encode() + b'\x00' + struct.pack('<i', len(value)) + value


def exr(width, height, channels, compression=0):
    """channels: (name, type, [values row by row]) in any order."""
    channels = sorted(channels, key=lambda c: c[0])
    chlist = b''.join(name.encode() + b'\x00' + struct.pack('<iB3xii', kind, 0, 1, 1)
                      for name, kind, _ in channels) + b'\x00'
    box = struct.pack('<4i', 0, 0, width - 1, height - 1)
    header = (b'\x76\x2f\x31\x01' + struct.pack('<i', 2) +
              attribute('channels', 'chlist', chlist) +
              attribute('compression', 'compression', bytes([compression])) +
              attribute('dataWindow', 'box2i', box) +
              attribute('displayWindow', 'box2i', box) +
              attribute('lineOrder', 'lineOrder', b'\x00') +
              attribute('pixelAspectRatio', 'float', struct.pack('<f', 1.0)) +
              attribute('screenWindowCenter', 'v2f', struct.pack('<2f', 0.0, 0.0)) +
              attribute('screenWindowWidth', 'float', struct.pack('<f', 1.0)) + b'\x00')
    blocks = []
    for y in range(height):
        line = b''
        for _, kind, values in channels:
            row = values[y * width:(y + 1) * width]
            line += struct.pack('<%d%s' % (width, 'e' if kind == HALF else 'f'), *row)
        blocks.append(struct.pack('<ii', y, len(line)) + line)
    offset = len(header) + 8 * height
    table = b''
    for block in blocks:
        table += struct.pack('<Q', offset)
        offset += len(block)
    return header + table + b''.join(blocks)


def exr_seeds():
    write('fxhost_exr', 'z-float.exr', exr(2, 2, [('Z', FLOAT, [1.0, 2.0, 3.5, 100.0])]))
    write('fxhost_exr', 'layered.exr', exr(2, 1, [('depth.Z', FLOAT, [0.5, 8.0]), ('Y', HALF, [0.25, 1.0])]))
    write('fxhost_exr', 'rgb-half.exr', exr(1, 2, [(c, HALF, [0.5, 1.0]) for c in 'RGB']))
    whole = exr(2, 2, [('Z', FLOAT, [1.0, 2.0, 3.0, 4.0])])
    write('fxhost_exr', 'truncated.exr', whole[:len(whole) - 12])


# Stream and channel choice: a first byte picks which (see ChoiceFuzzer.cpp) --

PROBE = ('pixel_format|name=yuv420p|nb_components=3|flags:palette=0|flags:rgb=0|flags:alpha=0|component|bit_depth=8\n'
         'pixel_format|name=gray16le|nb_components=1|flags:palette=0|flags:rgb=0|flags:alpha=0|component|bit_depth=16\n'
         'stream|codec_name=h264|width=320|height=240|pix_fmt=yuv420p|nb_read_packets=10|disposition:attached_pic=0|'
         'tag:handler_name=VideoHandler\n'
         'stream|codec_name=ffv1|width=640|height=480|pix_fmt=gray16le|nb_read_packets=9|disposition:attached_pic=0|'
         'tag:title=depth \\| aligned\n'
         'stream|codec_name=mjpeg|width=64|height=64|pix_fmt=yuvj420p|nb_read_packets=1|disposition:attached_pic=1\n'
         'format|format_name=matroska,webm\n')


def choice_seeds():
    write('fxhost_choice', 'probe-default', b'\x00\x00' + PROBE.encode())
    write('fxhost_choice', 'probe-asked', b'\x00\x81' + PROBE.encode())
    write('fxhost_choice', 'channels-default', b'\x01\n\nR\nG\nB\nViewLayer.Depth.Z\nA\n')
    write('fxhost_choice', 'channels-layer', b'\x01left\n\nleft.Z\nright.Z\nY\n')
    write('fxhost_choice', 'channels-asked', b'\x01\nmissing\nZ\ndistance\n')


# Frame patterns: up to three texts split by NUL (see PatternFuzzer.cpp) -------

def pattern_seeds():
    write('fxhost_pattern', 'printf', b'frames/f_%04d.png\x00frame_10\x00frame_2')
    write('fxhost_pattern', 'hashes', b'depth_####.exr\x00depth_0009\x00depth_9')
    write('fxhost_pattern', 'percent', b'a%%b_%u_#.png\x00x007y\x00x7y01')
    write('fxhost_pattern', 'folder', b'shot%/f_##.png\x00\x00')


# Play scripts ----------------------------------------------------------------

def playscript_seeds():
    write('fxhost_playscript', 'every-command',
          '# every command once\n'
          'wait 3\n'
          'click Blend 0.25\n'
          'click "Colour map/Viridis"\n'
          'key space\n'
          'key F\n'
          'type 42\n'
          'resize 640 480\r\n'
          'touch ready.flag\n'
          'await go.flag 2.5\n'
          'quit\n')
    write('fxhost_playscript', 'errors', 'wait 0\nclick\nkey nothing\n')
    write('fxhost_playscript', 'quotes', 'click "unterminated\nawait "a b" 1e9\n')


# Recorded settings: a PNG with text chunks, a library start, ffprobe's JSON --

def settings_seeds():
    write('fxhost_settings', 'png-texts.png', png(1, 1, 8, 0, [b'\x00'], TEXTS))
    write('fxhost_settings', 'elf-start', b'\x7fELF\x02\x01\x01' + bytes(57))
    write('fxhost_settings', 'probe-tags.json',
          '{"programs": [], "format": {"tags": {"Module": "Depth view", "Parameter Blend": 0.5,'
          ' "comment": "a\\u0000b \\ud83d\\ude00"}}}\n')
    write('fxhost_settings', 'probe-bad.json', '{"format": {"tags": {"a": [1, {"b": nul')


if __name__ == '__main__':
    png_seeds()
    pfm_seeds()
    exr_seeds()
    choice_seeds()
    pattern_seeds()
    playscript_seeds()
    settings_seeds()
