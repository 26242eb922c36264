#!/usr/bin/python3
"""Prints an .xlsx workbook as JSON for the tests: per sheet its cells (value, cached value of
a formula, type, font, fill, alignment, number format, top border), merged ranges and columns
(width, hidden). Run with Debian's /usr/bin/python3 (python3-openpyxl)."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def rgb(color):
    if color is None or color.type != "rgb" or not isinstance(color.rgb, str):
        return None
    return color.rgb[-6:].upper()


def main(path):
    book = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    out = {"sheets": []}
    for ws in book.worksheets:
        cws = cached[ws.title]
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                fill = None
                if c.fill is not None and c.fill.fill_type == "solid":
                    fill = rgb(c.fill.fgColor)
                cells[c.coordinate] = {
                    "value": plain(c.value),
                    "cached": plain(cws[c.coordinate].value),
                    "type": c.data_type,
                    "font": {
                        "name": c.font.name,
                        "size": float(c.font.sz) if c.font.sz is not None else None,
                        "bold": bool(c.font.b),
                        "color": rgb(c.font.color),
                    },
                    "fill": fill,
                    "align": c.alignment.horizontal,
                    "format": c.number_format,
                    "top": c.border.top.style if c.border and c.border.top else None,
                }
        columns = {}
        for dim in ws.column_dimensions.values():
            if dim.min is None:
                continue
            for i in range(dim.min, dim.max + 1):
                columns[get_column_letter(i)] = {
                    "width": dim.width if dim.customWidth else None,
                    "hidden": bool(dim.hidden),
                }
        out["sheets"].append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "columns": columns,
        })
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
