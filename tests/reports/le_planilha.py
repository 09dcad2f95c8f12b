#!/usr/bin/python3
"""Reads a workbook with openpyxl and prints what a test checks, as JSON.

le_planilha.py FILE [SHEET]: the sheet by its index, the first by default."""
import json
import sys

import openpyxl


def fill(cell):
    f = cell.fill
    if f is None or f.fill_type != "solid":
        return None
    rgb = f.fgColor.rgb if f.fgColor is not None else None
    return rgb[-6:].upper() if isinstance(rgb, str) else None


def kind(value):
    if value is None:
        return "vazio"
    if isinstance(value, bool):
        return "logico"
    if isinstance(value, (int, float)):
        return "numero"
    if hasattr(value, "year"):
        return "data"
    return "texto"


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[int(sys.argv[2]) if len(sys.argv) > 2 else 0]
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if hasattr(v, "year"):
                v = v.strftime("%Y-%m-%d")
            cells.append({"v": v, "t": kind(c.value), "fill": fill(c), "bold": bool(c.font and c.font.b),
                          "fmt": c.number_format})
        rows.append(cells)
    widths = {k: d.width for k, d in sheet.column_dimensions.items()}
    print(json.dumps({"sheets": len(book.worksheets), "rows": rows, "widths": widths}, ensure_ascii=False))


main()
