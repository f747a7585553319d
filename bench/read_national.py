#!/usr/bin/python3
# The reference readers of the import benchmarks: openpyxl in read-only mode for .xlsx,
# the csv module for semicolon-separated Windows-1252 text. Prints the cells read.
import csv
import sys

path = sys.argv[1]
cells = 0
if path.endswith(".xlsx"):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for row in book.worksheets[0].iter_rows(values_only=True):
        cells += len(row)
    book.close()
else:
    with open(path, newline="", encoding="cp1252") as f:
        for row in csv.reader(f, delimiter=";"):
            cells += len(row)
print(cells)
