#!/usr/bin/env python3
"""Prints every cell of the first worksheet of an .xlsx, one per line:
address TAB kind TAB number-format-id TAB value
kind is n (number), s (text: inline or shared string), b (boolean) or - (no value).
Read with the standard library only, so the tests depend on no spreadsheet package
for what xlsx2csv does not show (whether a cell is a number or text, its format)."""
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def main(path):
    with zipfile.ZipFile(path) as z:
        styles = ET.fromstring(z.read("xl/styles.xml"))
        formats = [int(xf.get("numFmtId", "0")) for xf in styles.find("m:cellXfs", NS)]
        strings = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                strings.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for c in sheet.iter("{%s}c" % NS["m"]):
        kind = c.get("t", "n")
        fmt = formats[int(c.get("s", "0"))]
        v = c.find("m:v", NS)
        if kind == "inlineStr":
            kind, value = "s", "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"]))
        elif kind == "s":
            value = strings[int(v.text)]
        elif v is None:
            kind, value = "-", ""
        else:
            value = v.text
        sys.stdout.write("%s\t%s\t%d\t%s\n" % (c.get("r"), kind, fmt, value.replace("\n", "\\n")))


if __name__ == "__main__":
    main(sys.argv[1])
