#!/usr/bin/env python3
"""Cuts the built-in fonts down to the glyphs the game can draw.

The characters: printable ASCII, U+FFFD (a malformed text's stand-in), and
every other character the game's sources hold (written as they are, or as
\\u, \\U or \\x escapes in a string), so every text of the game and the
debug window is covered. Each font keeps its missing-glyph box with its
outline, its metrics, kerning and layout features for the glyphs kept; a
character outside the set is drawn as that box.

    subset_fonts.py PYFTSUBSET OUT_DIR --sources DIR... --fonts FONT...
"""
import argparse
import hashlib
import os
import pathlib
import re
import subprocess
import sys

SOURCE_SUFFIXES = {'.cpp', '.h'}
ESCAPE = re.compile(rb'\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|(?:x[0-9A-Fa-f]{2})+)')


def characters_of(text: bytes) -> set:
    # Printable ASCII, and what a malformed text decodes to.
    found = {chr(c) for c in range(0x20, 0x7F)} | {'\ufffd'}
    found.update(c for c in text.decode('utf-8', errors='replace') if ord(c) > 0x7E)
    for m in ESCAPE.finditer(text):
        escape = m.group(1).decode('ascii')
        if escape[0] in 'uU':
            found.add(chr(int(escape[1:], 16)))
            continue
        # A run of \x bytes: the UTF-8 of the characters it spells.
        raw = bytes(int(h, 16) for h in escape.split('x')[1:])
        found.update(c for c in raw.decode('utf-8', errors='ignore') if ord(c) > 0x7E)
    return found


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument('pyftsubset')
    parser.add_argument('out_dir')
    parser.add_argument('--sources', nargs='+', required=True)
    parser.add_argument('--fonts', nargs='+', required=True)
    args = parser.parse_args()

    text = b''.join(p.read_bytes() for d in args.sources for p in sorted(pathlib.Path(d).rglob('*'))
                    if p.suffix in SOURCE_SUFFIXES and p.is_file())
    chars = sorted(characters_of(text))
    unicodes = ','.join(f'U+{ord(c):04X}' for c in chars)
    out = pathlib.Path(args.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    # Most edits change no text: the fonts made last time stay, untouched,
    # so nothing that embeds them is built again.
    record = hashlib.sha256(pathlib.Path(__file__).read_bytes() + unicodes.encode() +
                            b''.join(pathlib.Path(f).read_bytes() for f in args.fonts)).hexdigest()
    stamp = out / 'characters.txt'
    targets = [out / pathlib.Path(font).name for font in args.fonts]
    if stamp.exists() and stamp.read_text(encoding='utf-8').split('\n')[1:2] == [record] and \
            all(t.exists() for t in targets):
        return 0
    for font, target in zip(args.fonts, targets):
        partial = f'{target}.{os.getpid()}.tmp'
        command = [args.pyftsubset, font, f'--unicodes={unicodes}', f'--output-file={partial}',
                   '--layout-features=*', '--legacy-kern', '--notdef-glyph', '--notdef-outline',
                   '--name-IDs=*', '--name-languages=*', '--no-hinting']
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            sys.stderr.write(f'subset_fonts: pyftsubset failed on {font}:\n{result.stderr}')
            return 1
        pathlib.Path(partial).replace(target)
    stamp.write_text(''.join(chars) + '\n' + record + '\n', encoding='utf-8')
    return 0

if __name__ == '__main__':
    sys.exit(main())
