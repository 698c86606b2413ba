#!/usr/bin/env python3
"""Speech recogniser adapter: runs Debian's offline recogniser (pocketsphinx_continuous, packages
pocketsphinx and pocketsphinx-en-us) on a WAVE file and writes the files the program reads after a
transcription, named after the sound in the output folder:

  NAME.txt   the words, one utterance per line (UTF-8)
  NAME.tsv   "start<TAB>end<TAB>text", one header line, then one line per utterance, times in ms
  NAME.json  {"text": ..., "segments": [{"start", "end", "text", "words": [{"word", "start", "end"}]}]}

It takes the recogniser arguments the program passes (the sound, --model, --output_dir, and the
optional --language=, --word_timestamps=, --task, --compute_type=); only English is available, so a
language other than en is refused. The sound is converted to 16 kHz mono first.
"""
import argparse
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)
import audioop  # noqa: E402  (deprecated, still part of Debian 12's Python)
import json
import os
import re
import subprocess
import sys
import tempfile
import wave

RECOGNISER = os.environ.get("POCKETSPHINX_CONTINUOUS", "pocketsphinx_continuous")


def to_16k_mono(src, dst):
    with wave.open(src, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        frames = w.readframes(w.getnframes())
    if width == 1:
        frames = audioop.bias(frames, 1, -128)
    if width != 2:
        frames = audioop.lin2lin(frames, width, 2)
    if channels == 2:
        frames = audioop.tomono(frames, 2, 0.5, 0.5)
    elif channels != 1:
        raise SystemExit("unsupported channel count %d" % channels)
    if rate != 16000:
        frames, _ = audioop.ratecv(frames, 2, 1, rate, 16000, None)
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes(frames)


def recognise(path):
    """Utterances as lists of (word, start s, end s)."""
    run = subprocess.run([RECOGNISER, "-infile", path, "-time", "yes", "-logfn", os.devnull],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    if run.returncode != 0:
        raise SystemExit("%s failed with status %d" % (RECOGNISER, run.returncode))
    utterances, current = [], []
    number = re.compile(r"^-?\d+(\.\d+)?$")
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split()
        if len(parts) != 4 or not number.match(parts[1]) or not number.match(parts[2]):
            continue
        word, start, end = parts[0], float(parts[1]), float(parts[2])
        if word == "<s>":
            current = []
            continue
        if word == "</s>":
            if current:
                utterances.append(current)
            current = []
            continue
        if word.startswith("<") or word.startswith("[") or word.startswith("++"):
            continue
        current.append((re.sub(r"\(\d+\)$", "", word), start, end))
    if current:
        utterances.append(current)
    return utterances


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("audio")
    parser.add_argument("--model", default="")
    parser.add_argument("--output_dir", required=True)
    parser.add_argument("--language", default="en")
    parser.add_argument("--word_timestamps", default="False")
    parser.add_argument("--task", default="transcribe")
    parser.add_argument("--compute_type", default="")
    args = parser.parse_args()
    if args.language.lower() not in ("en", "en-us", "xx", ""):
        print("only English (en) is available with this recogniser", file=sys.stderr)
        return 3

    with tempfile.TemporaryDirectory() as work:
        converted = os.path.join(work, "in16k.wav")
        to_16k_mono(args.audio, converted)
        utterances = recognise(converted)

    name = os.path.splitext(os.path.basename(args.audio))[0]
    out = lambda ext: os.path.join(args.output_dir, name + ext)
    segments = []
    for words in utterances:
        segments.append({
            "start": words[0][1], "end": words[-1][2], "text": " ".join(w[0] for w in words),
            "words": [{"word": w, "start": s, "end": e} for w, s, e in words],
        })
    with open(out(".txt"), "w", encoding="utf-8") as f:
        f.write("".join(s["text"] + "\n" for s in segments))
    with open(out(".tsv"), "w", encoding="utf-8") as f:
        f.write("start\tend\ttext\n")
        for s in segments:
            f.write("%d\t%d\t%s\n" % (round(s["start"] * 1000), round(s["end"] * 1000), s["text"]))
    with open(out(".json"), "w", encoding="utf-8") as f:
        json.dump({"text": " ".join(s["text"] for s in segments), "segments": segments,
                   "language": "en"}, f, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
