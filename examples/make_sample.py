#!/usr/bin/env python3
"""Writes the bundled sample index, VORNAK.IDX: an imaginary archive's directories and files, with
made-up names only.

Deterministic: the same bytes on every run. Usage: make_sample.py > VORNAK.IDX
"""
import random
import sys

DIRECTORIES = [
    ("VK1:", "<KELDO.ARC>"), ("VK1:", "<KELDO.BASIC>"), ("VK1:", "<KELDO.COMM>"),
    ("VK1:", "<KELDO.FILER>"), ("VK1:", "<KELDO.DSKUTL>"), ("VK1:", "<KELDO.EDITOR>"),
    ("VK1:", "<KELDO.GAMES>"), ("VK2:", "<KELDO.GRAPHICS>"), ("VK2:", "<KELDO.PASCAL>"),
    ("VK2:", "<KELDO.PRINTER>"), ("VK2:", "<KELDO.SYSUTL>"), ("VK2:", "<KELDO.TXTUTL>"),
]
STEMS = ["BOX", "UNBOX", "QZX", "KQ", "UKQ", "JU", "TELWYN", "LINKUP", "BLOCKX", "WIRE77",
         "BRDLIST", "DIRSORT", "FASTDIR", "BROOM", "FINDALL", "CLEANUP", "DISKCAT", "FORMATZ",
         "LINEDT", "MINIED", "QUILLPN", "SPELL", "CHESS", "FLIPDSK", "CAVERN", "STARFALL",
         "BRUSHUP", "FRACTAL", "PLOTTER", "QUICKLIB", "PASUTIL", "MOUSE", "PRTSCRN", "INKJT",
         "TURNPAGE", "BANNER", "CLOCK", "RAMDISK", "SPOOLER", "KEYBRD", "CURSOR", "VIDEO",
         "SORT", "WQ", "SEEK", "TABS", "CRLF", "PEEK", "HEXDUMP", "LEAFER"]
EXTENSIONS = [(".COM", 8), (".EXE", 8), (".ARC", 8), (".LBR", 8), (".BAS", 7), (".DOC", 7),
              (".TXT", 7), (".PAS", 7), (".ASM", 7), (".C", 7)]
WORDS = ["utility", "program", "file", "directory", "disk", "archive", "listing", "printer",
         "screen", "modem", "text", "fast", "small", "public domain", "version", "update",
         "source", "docs", "for the Tarvel", "with help", "menu driven", "color", "sorted"]


def description(rng):
    text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(2, 7)))
    text = text[0].upper() + text[1:]
    if rng.random() < 0.2:
        text += ", v" + str(rng.randint(1, 4)) + "." + str(rng.randint(0, 9))
    return text[:60]


def main():
    rng = random.Random(1987)
    out = []
    for prefix, name in DIRECTORIES:
        for _ in range(rng.randint(18, 45)):
            ext, type_code = rng.choice(EXTENSIONS)
            file_name = rng.choice(STEMS)[:8] + ext
            length = rng.randint(128, 360000) // 128 * 128
            date = 83 + rng.randint(0, 5), rng.randint(1, 12), rng.randint(1, 28)
            out.append('"%s","%s","%s",%d,%d,%d,%02d%02d%02d,"%s"\r\n' % (
                prefix, name, file_name, length // 128, length, type_code, *date,
                description(rng)))
    sys.stdout.buffer.write("".join(out).encode("ascii"))


if __name__ == "__main__":
    main()
