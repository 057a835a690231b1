#!/usr/bin/python3
"""The fallback fonts of the browser build, cut from Debian's Noto fonts with fontTools.

usage: subset_fonts.py OUTPUT_DIR

Writes into OUTPUT_DIR the fonts the web program draws other scripts and emoji with, and
fallback.txt: the order they are tried in, one "file index" a line ("file index emoji" for the
colour emoji face), as the desktop's sans-serif fallback chain has them. The same inputs give the same bytes (no timestamps).

- The alphabets (Arabic, Hebrew, Devanagari, ...) are bundled whole, with their shaping tables.
- Noto Sans CJK keeps the kana, the hangul of KS X 1001 (2350 syllables), the Han characters of
  GB 2312 level 1 (3755) and of JIS X 0208 level 1 (2965), together 5009 Han characters (the two
  lists overlap), CJK punctuation and the full-width forms, in the Japanese face.
- Noto Color Emoji keeps the smileys, hearts, music and instruments, the common hands with
  their skin tones and a few common symbols.
- Latin, Greek and Cyrillic come from the sans-serif face itself and the CJK face.
- Hints are kept, so a cut face draws its glyphs exactly as the whole face does on the desktop.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

NOTO = "/usr/share/fonts/truetype/noto/"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
CJK_JAPANESE_FACE = 0  # the collection's faces: 0 JP, 1 KR, 2 SC, 3 TC, 4 HK
# Horizontal text in one face: no vertical forms and no other regions' glyph forms (which would
# double the glyphs kept).
CJK_FEATURES = ("ccmp", "kern", "mark", "mkmk", "liga", "palt")

# Bundled whole, in their Noto Sans forms.
ALPHABETS = [
    "NotoSansArabic-Regular.ttf",
    "NotoSansHebrew-Regular.ttf",
    "NotoSansDevanagari-Regular.ttf",
    "NotoSansBengali-Regular.ttf",
    "NotoSansTamil-Regular.ttf",
    "NotoSansThai-Regular.ttf",
    "NotoSansGeorgian-Regular.ttf",
    "NotoSansArmenian-Regular.ttf",
]


def decoded(codec, lead_bytes, trail_bytes):
    """The characters of a double-byte character set's rows, through Python's codec."""
    chars = set()
    for lead in lead_bytes:
        for trail in trail_bytes:
            try:
                chars.update(bytes([lead, trail]).decode(codec))
            except UnicodeDecodeError:
                pass
    return chars


def cjk_characters():
    han_gb2312_level1 = decoded("gb2312", range(0xB0, 0xD8), range(0xA1, 0xFF))
    han_jis_level1 = decoded("euc_jp", range(0xB0, 0xD0), range(0xA1, 0xFF))
    hangul_ksx1001 = decoded("euc_kr", range(0xB0, 0xC9), range(0xA1, 0xFF))
    chars = {ord(c) for c in han_gb2312_level1 | han_jis_level1 | hangul_ksx1001}
    chars.update(range(0x3000, 0x3040))  # CJK symbols and punctuation
    chars.update(range(0x3040, 0x3100))  # hiragana, katakana
    chars.update(range(0x31F0, 0x3200))  # katakana phonetic extensions
    chars.update(range(0xFF00, 0xFFF0))  # full-width and half-width forms
    chars.update(range(0x3131, 0x318F))  # hangul compatibility jamo
    return chars


def emoji_characters():
    chars = set()
    chars.update(range(0x1F600, 0x1F645))  # faces
    chars.update(range(0x1F493, 0x1F4A0))  # hearts
    chars.update(range(0x1F3B5, 0x1F3BF))  # music, instruments
    chars.update(range(0x1F3FB, 0x1F400))  # skin tones
    # Hands (with their skin tones), the drum, maracas and a few common symbols.
    chars.update([0x1F44D, 0x1F44E, 0x1F44F, 0x1F44C, 0x1F64C, 0x1F64F, 0x270C, 0x1F918, 0x1F919,
                  0x1F941, 0x1FA98, 0x1FA87, 0x1F3A4, 0x1F3A7, 0x1F3BC, 0x2764, 0x2B50, 0x2728,
                  0x1F525, 0x1F389, 0x1F4AF, 0x1F31F, 0x1F3C6, 0x1F914, 0x1F923, 0x1F929,
                  0x1F973, 0x1F970, 0x1F60D, 0xFE0F, 0x200D])
    return chars


def write_subset(source, target, unicodes, index=0, layout_features=("*",)):
    options = subset.Options()
    options.layout_features = list(layout_features)
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = True
    options.font_number = index
    font = TTFont(source, fontNumber=index, recalcTimestamp=False, lazy=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    font.save(target)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    order = []
    cjk = "NotoSansCJKjp-Regular-subset.otf"
    write_subset(NOTO_CJK, os.path.join(out, cjk), cjk_characters(), CJK_JAPANESE_FACE,
                 CJK_FEATURES)
    for name in ALPHABETS:
        font = TTFont(NOTO + name)
        write_subset(NOTO + name, os.path.join(out, name), font.getBestCmap().keys())
        order.append(name)
    # The desktop's chain has CJK right after the sans-serif face, before the other scripts.
    order.insert(0, cjk)
    emoji = "NotoColorEmoji-subset.ttf"
    write_subset(NOTO + "NotoColorEmoji.ttf", os.path.join(out, emoji), emoji_characters())
    with open(os.path.join(out, "fallback.txt"), "w") as listing:
        for name in order:
            listing.write(name + " 0\n")
        listing.write(emoji + " 0 emoji\n")


if __name__ == "__main__":
    main()
