#!/usr/bin/env python3
"""Gives every glyph that shaping reaches only through GSUB a code point in the cmap.

A PDF writer that maps glyphs back to text through the font's cmap (Qt's QPdfWriter does) finds no
text for such glyphs. Two kinds reach the printed documents:
- the joined Arabic letter forms (init, medi, fina and the ligatures): named in the cmap under their
  presentation-form code points, U+FB50-U+FDFF and U+FE70-U+FEFF;
- a Latin sign that the font's rvrn feature swaps for an alternate (Cairo's dollar sign): named
  under its fullwidth form, U+FF01-U+FF5E.
The program then writes the letters those code points stand for (their compatibility
decomposition). Shaping and outlines are untouched.

    python3 map-presentation-forms.py "Hacen Tunisia.ttf" "Hacen Tunisia Bold.ttf" \\
        Cairo-Regular.ttf Cairo-Bold.ttf

The fonts are changed in place; running it again adds nothing. Needs fontTools (python3-fonttools).
"""
import re
import sys

from fontTools.ttLib import TTFont

PRESENTATION = [(0xFB50, 0xFDFF), (0xFE70, 0xFEFF)]


def presentation_glyphs(font):
    for name in font.getGlyphOrder():
        match = re.fullmatch(r"uni([0-9A-F]{4})", name)
        if match:
            code = int(match.group(1), 16)
            if any(low <= code <= high for low, high in PRESENTATION):
                yield code, name


def swapped_signs(font):
    """Glyphs the rvrn feature puts in place of a printable ASCII sign, under its fullwidth form."""
    cmap = font.getBestCmap()
    mapped = set(cmap.values())
    if "GSUB" not in font:
        return
    gsub = font["GSUB"].table
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "rvrn":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                sub = sub.ExtSubTable if lookup.LookupType == 7 else sub
                for source, target in getattr(sub, "mapping", {}).items():
                    if target in mapped:
                        continue
                    for code, name in cmap.items():
                        if name == source and 0x21 <= code <= 0x7E:
                            yield 0xFF01 + code - 0x21, target


def main(paths):
    for path in paths:
        font = TTFont(path)
        added = 0
        for code, name in list(presentation_glyphs(font)) + list(swapped_signs(font)):
            for table in font["cmap"].tables:
                if table.isUnicode() and code not in table.cmap:
                    table.cmap[code] = name
                    added += 1
        font.save(path)
        print(f"{path}: {added} cmap entries added")


if __name__ == "__main__":
    main(sys.argv[1:])
