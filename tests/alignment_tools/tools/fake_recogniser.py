# Test stand-in for a recogniser: takes the recogniser's arguments and behaves as the environment
# variable FAKE_RECOGNISER says: "ok" writes all three files, "txt-only" only the text, "no-json"
# text and segment list, "nothing" no file, "fail" all files and then status 2.
import json
import os
import sys

audio = sys.argv[1]
out = sys.argv[sys.argv.index("--output_dir") + 1]
mode = os.environ.get("FAKE_RECOGNISER", "ok")
base = os.path.join(out, os.path.splitext(os.path.basename(audio))[0])
with open(os.path.join(out, "args.txt"), "w", encoding="utf-8") as f:
    f.write("\n".join(sys.argv[1:]))
if mode == "nothing":
    sys.exit(0)
with open(base + ".txt", "w", encoding="utf-8") as f:
    f.write("bonjour tout le monde\n")
if mode != "txt-only":
    with open(base + ".tsv", "w", encoding="utf-8") as f:
        f.write("start\tend\ttext\n100\t900\tbonjour\n1000\t1800\ttout le monde\n")
    if mode != "no-json":
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump({"segments": [{"words": [{"word": " bonjour", "start": 0.1, "end": 0.9}]},
                                    {"words": [{"word": "tout", "start": 1.0, "end": 1.2},
                                               {"word": "monde", "start": 1.3, "end": 1.8}]}]}, f)
sys.exit(2 if mode == "fail" else 0)
