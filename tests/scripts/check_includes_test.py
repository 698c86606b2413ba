#!/usr/bin/env python3
"""The include check fails on each way of reaching another subsystem's page that compiles: a quoted
include, an angle-bracket include, a relative path, and a cast of GetPage's result; and passes a
tree that keeps to the rules."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check_includes.py")

PAGE_COLOR = """#pragma once
class CPageColor : public CSetupPage {
public:
    void Apply();
};
"""

ALLOWED = """#include "annotation/ui/page_annotation.h"
#include "app/ui/main_frame.h"
#include <QString>
#include "page_annotation.h"
void Use() { static_cast<CPageAnnotation*>(GetMainFrame()->GetPage(PAGE_ANNOTATION))->Show(); }
"""


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        base = {"display/ui/page_color.h": PAGE_COLOR,
                "annotation/ui/page_annotation.h": "#pragma once\nclass CPageAnnotation : public CSetupPage {};\n",
                "app/ui/main_frame.h": "#pragma once\n"}
        base.update(files)
        for rel, text in base.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeCheck(unittest.TestCase):
    def test_each_walk_around_is_an_offence(self):
        cases = {
            "quoted include": '#include "display/ui/page_color.h"\n',
            "angle-bracket include": "#include <display/ui/page_color.h>\n",
            "relative include": '#include "../../display/ui/page_color.h"\n',
            "spaced directive": '  #  include   <display/ui/page_color.h>\n',
            "cast of GetPage": "class CPageColor;\n"
                               "void F() { static_cast<CPageColor*>(GetMainFrame()->GetPage(PAGE_COLOR))->Apply(); }\n",
            "C-style cast": "void F() { ((CPageColor*)GetMainFrame()->GetPage(3))->Apply(); }\n",
            "reinterpret cast": "void F() { reinterpret_cast<CPageColor *>(page)->Apply(); }\n",
            "GetPageAs": "void F() { GetMainFrame()->GetPageAs<CPageColor>(3)->Apply(); }\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                code, out = run_check({"annotation/ui/page_annotation_colors.cpp": text})
                self.assertEqual(code, 1, out)
                self.assertIn("annotation/ui/page_annotation_colors.cpp:", out)

    def test_own_pages_and_shared_headers_pass(self):
        code, out = run_check({"annotation/ui/page_annotation.cpp": ALLOWED})
        self.assertEqual(code, 0, out)
        self.assertIn("0 offences", out)


if __name__ == "__main__":
    unittest.main()
