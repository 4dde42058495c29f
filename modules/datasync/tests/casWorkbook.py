#!/usr/bin/python3
"""Writes a legacy Excel workbook (BIFF8, as the registers export) for the tests.

Usage: casWorkbook.py OUT.xls JSON

JSON is a list of sheets, each a list of rows, each a list of cells: a string
is written as a text cell, a number as a number cell, null leaves the cell
empty. The sheets are named "Sheet1", "Sheet2" ...
"""
import json
import sys

import xlwt


def main():
    out, spec = sys.argv[1], json.loads(sys.argv[2])
    book = xlwt.Workbook(encoding="utf-8")
    for index, rows in enumerate(spec, start=1):
        sheet = book.add_sheet("Sheet%d" % index)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is not None:
                    sheet.write(r, c, value)
    book.save(out)


if __name__ == "__main__":
    main()
