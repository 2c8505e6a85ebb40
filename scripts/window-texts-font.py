#!/usr/bin/python3
"""Writes the copy of the window's font that the program starts with: the
first face of the font file with only the characters of the program's own
texts, every glyph and table as the whole font has them.

    window-texts-font.py FONT_FILE OUTPUT SOURCE...

The characters: printable ASCII, every character in a string literal of the
SOURCE files, and the characters FreeType's autohinter measures each script
by. Every character the whole font draws with one of the kept glyphs is kept
too. The autohinter sorts glyphs into scripts by the characters that map to
them and measures each script on its own reference characters, so with both
kept, a glyph of the copy is hinted, and drawn, exactly as the whole font's.
Needs Debian's python3-fonttools.
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The characters of FreeType's autohinter (2.12: the blue-zone strings of
# afblue.dat and the standard characters of afscript.h) beyond ASCII that
# WenQuanYi Micro Hei holds: Latin digits, Greek, Cyrillic, CJK.
AUTOHINTER_REFERENCE = (
    "²³¹ΒΓΔΕΖΘΞΟΩαβγδεζηθιλμξοπρστφχψωБВЕЗОПСШЭезнопрсуфхш\u200d₁₂₃"
    "个为主事些人他以们你來例個們军別别到制前动動即同吗吧听呢和品响嗎囗因地增大她學它"
    "对将將對就已师師席年得情想意愿我或指收政断斯新斷既时明星是時景最會有朝期来构样樣"
    "民沒没為然照物特现現球理生用田當看眼着确种第經置者能自舰著裡要說調说谁调費费起軍"
    "过还这进這通進過道還那都配里開間间际陈限除陳随際隨雷露面顾齊𐐀𐐨"
)

STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def main():
    font_file, output, *sources = sys.argv[1:]
    wanted = set(range(0x20, 0x7F)) | {ord(c) for c in AUTOHINTER_REFERENCE}
    for source in sources:
        with open(source, encoding="utf-8") as f:
            for literal in STRING_LITERAL.findall(f.read()):
                wanted |= {ord(c) for c in literal if ord(c) > 0x7E}

    cmap = TTFont(font_file, fontNumber=0).getBestCmap()
    glyphs = {cmap[c] for c in wanted if c in cmap}
    kept = {c for c, glyph in cmap.items() if glyph in glyphs}

    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.legacy_kern = True
    options.notdef_outline = True
    options.glyph_names = True
    options.symbol_cmap = True
    options.legacy_cmap = True
    options.prune_unicode_ranges = False
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.drop_tables = []
    options.passthrough_tables = True
    font = subset.load_font(font_file, options)
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=kept)
    subsetter.subset(font)
    subset.save_font(font, output, options)


if __name__ == "__main__":
    main()
