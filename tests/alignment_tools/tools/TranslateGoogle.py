# Test stand-in for a translation script: reads the exchange files of the run folder (its current
# folder) and writes "translated.txt": the target code in brackets, then the text in capitals, with a
# blank before the full stop. A text "FAIL" makes it end with status 1; "SILENT" makes it write nothing.
import sys

text = open("translate.txt", encoding="utf-8").read()
target = open("targetlang.txt", encoding="utf-8").read()
if text == "FAIL":
    sys.exit(1)
if text != "SILENT":
    with open("translated.txt", "w", encoding="utf-8") as f:
        f.write("[%s] %s .\n" % (target, text.upper()))
