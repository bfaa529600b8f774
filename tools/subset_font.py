#!/usr/bin/python3
"""Subsets the UI font for the browser build: the glyphs of Latin text, the punctuation and symbols
of the game's own texts, and every Hangul syllable and jamo (names are typed by the player, so any
of them may be needed). Hinting goes too: the atlas rasteriser does not read it.

The result is a modified version of the font under its licence, which reserves the original's
family names for the original: the subset carries a family name of its own, keeping the copyright
and the licence records.

    subset_font.py FONT.ttf OUT.ttf FAMILY [TEXT_FILE...]

Every non-ASCII character found in the TEXT_FILEs (the game's sources) is kept as well.
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

RANGES = [
    (0x0020, 0x007E),   # Basic Latin
    (0x00A0, 0x017F),   # Latin-1 Supplement, Latin Extended-A
    (0x2000, 0x206F),   # General Punctuation (the ellipsis of cut texts among them)
    (0x20A0, 0x20BF),   # currency signs
    (0x2190, 0x21FF),   # arrows
    (0x1100, 0x11FF),   # Hangul Jamo
    (0x3000, 0x303F),   # CJK symbols and punctuation
    (0x3130, 0x318F),   # Hangul Compatibility Jamo (what a phone keyboard composes from)
    (0xAC00, 0xD7A3),   # Hangul Syllables
    (0xFFFD, 0xFFFD),   # the replacement character drawn for a byte that is not UTF-8
]

KEPT_NAME_IDS = (0, 5, 7, 8, 9, 11, 12, 13, 14)  # copyright, version, trademark, makers, licence


def wanted_codepoints(text_files):
    wanted = set()
    for low, high in RANGES:
        wanted.update(range(low, high + 1))
    for path in text_files:
        with open(path, encoding="utf-8", errors="ignore") as f:
            wanted.update(ord(c) for c in f.read() if ord(c) > 0x7E)
    return wanted


def rename(font, family):
    names = font["name"]
    ps_name = family.replace(" ", "")
    new = {1: family, 2: "Regular", 3: ps_name + "-Regular", 4: family, 6: ps_name + "-Regular",
           16: family, 17: "Regular"}
    names.names = [r for r in names.names if r.nameID in KEPT_NAME_IDS]
    for name_id, text in new.items():
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    source, target, family = argv[1], argv[2], argv[3]
    options = subset.Options()
    options.hinting = False
    options.desubroutinize = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    font = subset.load_font(source, options)
    present = set(font.getBestCmap())
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(wanted_codepoints(argv[4:]) & present))
    subsetter.subset(font)
    rename(font, family)
    subset.save_font(font, target, options)


if __name__ == "__main__":
    main(sys.argv)
