#!/usr/bin/env python3
"""Writes the seed inputs of the structured harnesses (wave_header, riff_walk, time_format, macro_text,
command_line), the hand-made WAVE and RTF seeds, and the reproducers of the faults the harnesses have
found, in the input layouts described at the top of each harness. Run from anywhere; it writes next to
itself.
The seeds of wave_bytes made with sox (mono16, stereo8, stereo16, ext24, ext3, alaw) are kept as
they are."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


u8 = lambda v: struct.pack("<B", v)
u16 = lambda v: struct.pack("<H", v)
u32 = lambda v: struct.pack("<I", v)

# --- plain WAVE files ------------------------------------------------------------------------------


def chunk(ckid, body, size=None):
    size = len(body) if size is None else size
    return ckid + u32(size) + body + (b"\0" if len(body) & 1 else b"")


def riff(chunks, size=None, form=b"WAVE"):
    body = form + b"".join(chunks)
    return b"RIFF" + u32(len(body) if size is None else size) + body


def pcm_fmt(channels, rate, bits):
    align = channels * bits // 8
    return u16(1) + u16(channels) + u32(rate) + u32((rate * align) & 0xFFFFFFFF) + u16(align) + u16(bits)


PCM_GUID_TAIL = bytes([0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def extensible_fmt(channels, rate, bits):
    align = channels * bits // 8
    return (u16(0xFFFE) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) + u16(bits) + u16(22)
            + u16(bits) + u32(3 if channels == 2 else 4) + u16(1) + PCM_GUID_TAIL)


ramp = bytes((i * 7) & 0xFF for i in range(64))
write("seeds/wave_bytes", "list_before_fmt.wav",
      riff([chunk(b"LIST", b"INFOISFT" + u32(5) + b"sox\0\0"), chunk(b"JUNK", b"odd"),
            chunk(b"fmt ", pcm_fmt(1, 16000, 16)), chunk(b"data", ramp)]))
write("seeds/wave_bytes", "data_before_fmt.wav",
      riff([chunk(b"data", ramp), chunk(b"fact", u32(32)), chunk(b"fmt ", pcm_fmt(2, 8000, 8))]))
write("seeds/wave_bytes", "extensible_stereo16.wav",
      riff([chunk(b"fmt ", extensible_fmt(2, 44100, 16)), chunk(b"data", ramp)]))
write("seeds/wave_bytes", "unfinished_stream.wav",
      riff([chunk(b"fmt ", pcm_fmt(1, 22050, 16)), b"data" + u32(0xFFFFFFFF) + ramp], size=0xFFFFFFFF))


# The 46-byte files whose rate wraps the buffer's 32-bit byte count per second to zero.
def wrapped_rate(channels, bits, rate):
    return riff([chunk(b"fmt ", pcm_fmt(channels, rate, bits)), chunk(b"data", b"\0\0\0\0"[:2])])


write("regressions/wave_bytes", "rate_80000000_mono16.wav", wrapped_rate(1, 16, 0x80000000))
write("regressions/wave_bytes", "rate_80000000_stereo8.wav", wrapped_rate(2, 8, 0x80000000))
write("regressions/wave_bytes", "rate_40000000_stereo16.wav", riff(
    [chunk(b"fmt ", pcm_fmt(2, 0x40000000, 16)), chunk(b"data", b"\0" * 4)]))
write("regressions/wave_bytes", "rate_c0000000_stereo16.wav", riff(
    [chunk(b"fmt ", pcm_fmt(2, 0xC0000000, 16)), chunk(b"data", b"\0" * 4)]))

# --- wave_header: fields of the field-level harness -------------------------------------------------
TAG = {"pcm": 0, "extensible": 1, "float": 2}
CHANNELS = {1: 0, 2: 1}
RATE = {22050: 0, 8000: 1, 11025: 2, 16000: 3, 44100: 4, 0x40000000: 12, 0x80000000: 13, 0xC0000000: 14}
BITS = {16: 0, 8: 1, 24: 5}
FMT_LEN = {16: 0, 18: 1, 40: 2}


def h_fmt(tag, channels, rate, bits, length, cb_size_index=0):
    # tag, channels, rate, bits selectors; derived 0 (block align, byte rate, valid bits, mask and GUID
    # derived); length; cbSize; sub-format PCM.
    return (u8(TAG[tag]) + u8(CHANNELS[channels]) + u8(RATE[rate]) + u8(BITS[bits]) + u8(0)
            + u8(FMT_LEN[length]) + u8(cb_size_index) + u8(0))


def h_chunk(kind, body, size_mode=0):
    return u8(kind) + u8(size_mode) + body


def h_data(n):
    return u16(n) + bytes((i * 13) & 0xFF for i in range(n))


def h_small(data):
    return u8(len(data)) + data


def h_file(chunks, riff_flags=0):
    return u8(riff_flags) + u8(len(chunks)) + b"".join(chunks)


write("seeds/wave_header", "mono16", h_file([h_chunk(0, h_fmt("pcm", 1, 22050, 16, 16)), h_chunk(1, h_data(64))]))
write("seeds/wave_header", "stereo8_list_first", h_file(
    [h_chunk(3, h_small(b"INFOISFT\x03\0\0\0abc")), h_chunk(0, h_fmt("pcm", 2, 11025, 8, 16)),
     h_chunk(1, h_data(33))]))
write("seeds/wave_header", "extensible_stereo16", h_file(
    [h_chunk(0, h_fmt("extensible", 2, 44100, 16, 40)), h_chunk(2, h_small(u32(16))), h_chunk(1, h_data(64))]))
write("seeds/wave_header", "data_first_fmt18", h_file(
    [h_chunk(4, h_small(b"pad")), h_chunk(1, h_data(40)), h_chunk(0, h_fmt("float", 1, 8000, 16, 18, 1))]))
write("seeds/wave_header", "data_size_ffffffff", h_file(
    [h_chunk(0, h_fmt("pcm", 1, 16000, 16, 16)), h_chunk(1, h_data(32), size_mode=3)], riff_flags=3 << 2))

write("regressions/wave_header", "rate_80000000_mono16", h_file(
    [h_chunk(0, h_fmt("pcm", 1, 0x80000000, 16, 16)), h_chunk(1, h_data(2))]))
write("regressions/wave_header", "rate_80000000_stereo8", h_file(
    [h_chunk(0, h_fmt("pcm", 2, 0x80000000, 8, 16)), h_chunk(1, h_data(2))]))
write("regressions/wave_header", "rate_40000000_stereo16", h_file(
    [h_chunk(0, h_fmt("pcm", 2, 0x40000000, 16, 16)), h_chunk(1, h_data(4))]))
write("regressions/wave_header", "rate_c0000000_stereo16", h_file(
    [h_chunk(0, h_fmt("pcm", 2, 0xC0000000, 16, 16)), h_chunk(1, h_data(4))]))

# --- riff_walk: chunks of the compact and sparse layouts----------------------------------------------------
# kinds: 0 fmt, 1 data, 2 fact, 3 LIST, 4 JUNK, 5 RIFF, 6 raw id; size modes: 0 exact, 1 step,
# 2 boundary table index, 3 raw u32 (the extra field follows the body or the children).
BOUNDARY = {0: 0, 1: 1, 0x7FFFFFFF: 2, 0x80000000: 3, 0xFFFFFFF0: 4, 0xFFFFFFF4: 5, 0xFFFFFFF8: 6,
            0xFFFFFFFC: 7, 0xFFFFFFFE: 8, 0xFFFFFFFF: 9}


def r_leaf(kind, body, size_mode=0, size_extra=b""):
    return u8(kind) + u8(size_mode) + u8(len(body)) + body + size_extra


def r_container(kind, form, children, size_mode=0, size_extra=b""):
    return u8(kind) + u8(size_mode) + u8(form) + u8(len(children)) + b"".join(children) + size_extra


def r_file(entries, tail=b"\0", searched=b"\x01\x00", sparse=False):
    return u8((len(entries) - 1) | (4 if sparse else 0)) + b"".join(entries) + tail + searched


pcm_leaf = r_leaf(0, b"\0")  # a first body byte of 0 stands for a PCM format
write("seeds/riff_walk", "wave", r_file([r_container(5, 0, [pcm_leaf, r_leaf(1, bytes(range(40)))])]))
write("seeds/riff_walk", "wave_info_list", r_file([r_container(5, 0, [
    r_container(3, 1, [r_leaf(6, b"sox", size_extra=b""), r_leaf(4, b"x")]), pcm_leaf, r_leaf(2, u32(20)),
    r_leaf(1, bytes(range(20)))])]))
write("seeds/riff_walk", "two_riffs", r_file([r_container(5, 2, [r_leaf(4, b"abcd")]),
                                              r_container(5, 0, [pcm_leaf, r_leaf(1, b"\1\2")])],
                                             searched=b"\x03\x01"))
write("seeds/riff_walk", "huge_data", r_file([r_container(5, 0, [
    pcm_leaf, r_leaf(1, bytes(16), size_mode=2, size_extra=u8(BOUNDARY[0xFFFFFFF0]))], size_mode=2,
    size_extra=u8(BOUNDARY[0xFFFFFFFF]))], sparse=True))
# A chunk whose header starts 4 bytes below 4 GiB: its data offset wraps to 4 in 32 bits.
write("regressions/riff_walk", "chunk_across_4gib", r_file([r_container(5, 0, [
    pcm_leaf,
    r_leaf(4, b"", size_mode=3, size_extra=u32(0xFFFFFFFC - 44)),
    r_leaf(4, b"", size_mode=0),
    r_leaf(1, bytes(8))])], sparse=True))
# Past 4 GiB at the top level: a second RIFF form after a first one of almost 4 GiB.
write("regressions/riff_walk", "second_riff_past_4gib", r_file([
    r_container(5, 2, [r_leaf(4, b"", size_mode=2, size_extra=u8(BOUNDARY[0xFFFFFFF0]))]),
    r_container(5, 1, [r_leaf(4, b"ab")]),
    r_container(5, 0, [pcm_leaf, r_leaf(1, b"\1\2")])], sparse=True))
# A RIFF header and a fmt chunk, then 256 MiB of zeros inside the RIFF's size (tail bit 1, 2^28 bytes):
# the walks took the zeros for millions of empty chunks, a seek and a read each (minutes).
write("regressions/riff_walk", "fmt_then_256mib_of_zeros", r_file([
    r_container(5, 0, [pcm_leaf], size_mode=3, size_extra=u32(0x10000100))], tail=u8(2) + u8(28)))

# --- rtf_store --------------------------------------------------------------------------------------
write("seeds/rtf_store", "written.rtf",
      b"{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
      b"\\viewkind4\\pard\\f0\\fs20 Page\\tab Load\\par\r\nC:\\\\a\\{b\\} \\u233?t\\u-3913?\\par\r\n}\r\n")
write("seeds/rtf_store", "other_writer.rtf",
      b"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green0\\blue0;}"
      b"{\\*\\generator x;}{\\info{\\title t}}\\uc2 a\\u1078\\'e6\\'e6 b\\'e9{\\pict\\bin4 \0{}\\}"
      b"\\line c\\~d\\_e\\-f\\emdash\\'zz}")
write("seeds/rtf_store", "plain_1252.txt", b"Select Page\tPlay\r\nna\xefve \x80 5\r\n")
write("seeds/rtf_store", "plain_utf8_bom.txt", b"\xef\xbb\xbfLoadWavFile\t/tmp/\xc3\xa9t\xc3\xa9.wav\n")
write("seeds/rtf_store", "utf16_text", "Ligne 1\r\nLigne\t2 \\ {x}\r\u00e9\u4e2d\U0001f600\n".encode("utf-16-le"))

# --- time_format ------------------------------------------------------------------------------------
write("seeds/time_format", "number", u8(0) + b"  12.345e1 s")
write("seeds/time_format", "milliseconds", u8(1) + u32(1005))
write("seeds/time_format", "conversions", u8(2) + struct.pack("<d", 1.5) + u32(22050) + u32(33075) + u32(60) + u8(1))
write("seeds/time_format", "formatters", u8(3) + u32(3723450) + struct.pack("<i", -1450) + u32(44100) + u32(22050) + u8(1))
write("seeds/time_format", "range_name", u8(4) + u8(3) + b"wav" + "/data/a b.c/talk 1.000 s 5.000 s 0.500 s 1.000 s.wav".encode())
write("seeds/time_format", "range_round_trip", u8(5) + u32(22050) + u32(24255) + u32(110250) + u32(4410) + u32(26460) + b"talk")
# The opener reads the fourth blank-separated token of a file name as the end time of its range.
write("regressions/time_format", "end_token_1e300", u8(4) + u8(0) + b"talk 1.000 s 1e300.wav")

# --- macro_text -------------------------------------------------------------------------------------
# The ".qvm" files written by the program (WriteMacroFile) are kept as they are, with the mode byte 0
# in front; here the plain-text files, the texts and the step lists.
OLD_STYLE = b'"PageDoc"+"LoadWavFile":"\\\\server\\a.wav";\r\n"PagePlay"+"Select";\r\n'
write("seeds/macro_text", "old_style_unc_path.txt", u8(0) + OLD_STYLE)
write("seeds/macro_text", "text_escapes", u8(1) + ('"PageDoc"+"LoadWavFile":"C:\\\\dir\\\\a \\"b\\"\\;.wav\\\\";\r\n'
                                                    'junk "PagePlay"+"Select";\r\n"Page+"+"Cmd:":"x";\r\n'
                                                    '"PageDoc"+"unterminated').encode("utf-16-le"))


def m_field(text):
    data = text.encode()
    return u8(len(data)) + data


def m_steps(steps):
    return u8(2) + u8(len(steps)) + b"".join(m_field(p) + m_field(c) + m_field(a) for p, c, a in steps)


write("seeds/macro_text", "steps", m_steps([("PageDoc", "LoadWavFile", "/data/talk 1.000 s 2.000 s.wav"),
                                            ("PagePlay", "Select", ""),
                                            ("PageDoc", "LoadWavFile", "\\\\server\\a \"q\";\\"),
                                            ("", "", "\u00e9\r\n")]))

# --- command_line -----------------------------------------------------------------------------------


def c_args(rate, frames, args):
    return u8(0) + u32(rate) + u32(frames) + b"\0".join(a.encode() for a in args)


write("seeds/command_line", "print_to", c_args(22050, 2147483648, ["-pt", "s.wav", "0", "97391.7"]))
write("seeds/command_line", "switches", c_args(44100, 44100, ["/Automation", "--Embedding", "-nosplash", "-?",
                                                               "/tmp/a b.qv2", "x"]))
write("seeds/command_line", "file_after_times", c_args(8000, 0, ["/PT", "-1e300", "nan", "talk.wav", "1.5e3"]))
write("seeds/command_line", "times", u8(1) + struct.pack("<d", 0.0) + struct.pack("<d", 97391.7) + u32(44100)
      + u32(0xFFFFFFFF))
# A file name that starts with ':' is a Qt resource path to QFileInfo and QDir: it was left as it was
# instead of being made absolute from the current folder.
write("regressions/command_line", "file_name_with_leading_colon", c_args(22050, 0, ["/PT", ":talk.wav", "0", "1.7"]))

# --- xlsx_workbook ----------------------------------------------------------------------------------

import io
import zipfile

X_MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
X_REL = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def x_package(parts, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, text in parts:
            z.writestr(name, text)
    return out.getvalue()


def x_book(sheets, shared=None, rels=True):
    names = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, k + 1, k + 1)
                    for k, (n, _) in enumerate(sheets))
    parts = [("xl/workbook.xml", "<workbook %s %s><sheets>%s</sheets></workbook>" % (X_MAIN, X_REL, names))]
    if rels:
        parts.append(("xl/_rels/workbook.xml.rels",
                      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
                      "".join('<Relationship Id="rId%d" Type="worksheet" Target="worksheets/sheet%d.xml"/>'
                              % (k + 1, k + 1) for k in range(len(sheets))) + "</Relationships>"))
    for k, (_, rows) in enumerate(sheets):
        parts.append(("xl/worksheets/sheet%d.xml" % (k + 1),
                      "<worksheet %s><sheetData>%s</sheetData></worksheet>" % (X_MAIN, rows)))
    if shared is not None:
        parts.append(("xl/sharedStrings.xml", "<sst %s>%s</sst>" % (X_MAIN, shared)))
    return parts


write("seeds/xlsx_workbook", "data_list", x_package(x_book(
    [("Sheet1", '<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c>'
                '<c r="D1" t="inlineStr"><is><t>key</t></is></c><c r="E1" t="str"><v>apr\u00e8s</v></c></row>'
                '<row r="2"><c r="B2" t="s"><v>0</v></c><c r="F2" t="b"><v>1</v></c></row>')],
    '<si><t>ABCDEFGH</t></si><si><r><t>*le-chat*</t></r><r><t>  noir</t></r><rPh><t>x</t></rPh></si>')))
write("seeds/xlsx_workbook", "file_list_two_sheets", x_package(x_book(
    [("Hits", '<row r="1"><c r="A1" t="inlineStr"><is><t>No</t></is></c></row>'
              '<row><c><v>1</v></c><c><v>3</v></c><c t="inlineStr"><is><t>talk.TextGrid</t></is></c></row>'),
     ("Other", '<row r="3"><c r="XFD3"><v>1E+20</v></c></row>')]), zipfile.ZIP_STORED))
write("seeds/xlsx_workbook", "no_relations", x_package(x_book(
    [("Sheet1", '<row r="1"><c r="A1" t="e"><v>#N/A</v></c></row>')], rels=False)))
# Packages the reader must refuse: cut short, and a sheet that unpacks a thousand times its packed size.
write("regressions/xlsx_workbook", "truncated", x_package(x_book([("Sheet1", '<row><c><v>1</v></c></row>')]))[:120])
write("regressions/xlsx_workbook", "expansion", x_package(x_book(
    [("Sheet1", "<row><c><v>1</v></c></row><!--" + " " * (8 << 20) + "-->")])))

# --- keyboard_table ---------------------------------------------------------------------------------
keys = "azertyuiop^$qsdfghjklm%*wxcvbn,;:!1234567890AZE"[:46] + "AZERTYUIOP\u00a8\u00a3QSDFGHJKLM\u00d9\u00b5WXCVBN?./\u00a7&\u00e9\"'(-\u00e8_\u00e7\u00e0"[:46]
write("seeds/keyboard_table", "azerty.syl", (keys + "    ").encode("utf-16-le"))
write("seeds/keyboard_table", "ipa_with_marks.syl", ("\u0251\u0250\u0252\u00e6\u0253\u0299\u03b2\u0254\u0255?" +
                                                     " " * 86).encode("utf-16-le"))
write("seeds/keyboard_table", "short.syl", (" " * 95).encode("utf-16-le"))


# --- environment_file -------------------------------------------------------------------------------
def rtf_text(text):
    out = []
    for c in text:
        if c in "\\{}":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\par\n")
        elif c == "\r":
            continue
        elif ord(c) > 127:
            code = ord(c) if ord(c) < 32768 else ord(c) - 65536
            out.append("\\u%d?" % code)
        else:
            out.append(c)
    return ("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n"
            "\\viewkind4\\pard\\f0\\fs20 " + "".join(out) + "\n}\n").encode("ascii")


env = ("\r\n<Quavelux Environment file - Version 1.0/>\r\n<Date date=\"Monday, December 14, 2026 time 11h 28m 14s\"/>"
       "\r\n\r\n\r\n<Source>Built-in Audio Analog Stereo</Source>\r\n<SoundFormat>22050 Hz, 16 bits,  Mono"
       "</SoundFormat>\r\n<SelectedInput>Microphone</SelectedInput>\r\n\r\n")
write("seeds/environment_file", "written.qve", rtf_text(env))
write("seeds/environment_file", "plain.qve", env.replace("Microphone", "Entr\u00e9e ligne").encode("cp1252"))
write("seeds/environment_file", "unclosed_tags.qve", b"<Source>dev<SoundFormat>44100 Hz, 8 bits,  Stereo</Sound")

# --- pronouncing_lexicon: u16 n, the lexicon's n bytes, then the words layer (a line a segment) -----
lexicon = ("chat\tNOM\tSa\t?\t?\t?\t?\t?\r\nmange\tVER\tm@~Z\r\nle\tDET\tl@\r\n"
           "souris\tNOM\tsu-Ri\r\n\r\n\tADJ\tnone\r\nvite\tADV\tvit\r\n").encode("utf-8")
write("seeds/pronouncing_lexicon", "sentence", u16(len(lexicon)) + lexicon + b"le chat mange\nla souris\nvite")
latin1 = "\u00e9t\u00e9\tNOM\t\u00e9-te\nou\tCON\tu\n".encode("cp1252")
write("seeds/pronouncing_lexicon", "latin1_lexicon", u16(len(latin1)) + latin1 + b"\xe9t\xe9 ou")
write("seeds/pronouncing_lexicon", "empty_lexicon", u16(3) + b"\r\n\n" + b"kept")

# --- json_annotation: u8 mode (bit 0 add), then the file ---------------------------------------------
annotation = """{
  "name": "talk",
  "annotates": "talk.wav",
  "sampleRate": 16000,
  "levels": [
    {"name": "bundle", "type": "ITEM", "items": [
      {"id": 1, "labels": [{"name": "Prompt", "value": "ja <p> Schule"}]}]},
    {"name": "ORT", "type": "ITEM", "items": [
      {"id": 10, "labels": [{"name": "ORT", "value": "ja"}, {"name": "KAN", "value": "x"}]},
      {"id": 11, "labels": [{"name": "ORT", "value": "Schule<usb>"}]}]},
    {"name": "MAU", "type": "SEGMENT", "items": [
      {"id": 20, "sampleStart": 8000, "sampleDur": 1600, "labels": [{"name": "MAU", "value": "j"}]},
      {"id": 21, "sampleStart": 9600, "sampleDur": 800, "labels": [{"name": "MAU", "value": "a:"}]},
      {"id": 22, "sampleStart": 10400, "sampleDur": 1600, "labels": [{"name": "MAU", "value": "S"}]},
      {"id": 24, "sampleStart": 13000, "sampleDur": 3001, "labels": [{"name": "MAU", "value": "l@"}]}]}
  ],
  "links": [
    {"fromID": 10, "toID": 20}, {"fromID": 10, "toID": 21}, {"fromID": 11, "toID": 22}, {"fromID": 11, "toID": 24}
  ]
}"""
write("seeds/json_annotation", "bundle.json", u8(0) + annotation.encode("utf-8"))
write("seeds/json_annotation", "added_1252.json", u8(1) + annotation.replace("Schule", "Stra\u00dfe").encode("cp1252"))
write("seeds/json_annotation", "no_rate.json", u8(0) + b'{"annotates": "x.wav", "sampleRate": "fast"}')

# --- eeg_folder: the extension, NUL, u8 cancel, then entries (name, 0x01, bytes), each ended by NUL ---
def eeg_entry(name, body=None):
    return name.encode("utf-8") + (b"" if body is None else b"\x01" + body) + b"\0"


table = b"1.5\t-2\t3e1\n0.25\t1\t-1\n"
write("seeds/eeg_folder", "three_channels", b"txt\0\0" + eeg_entry("Fz.txt", table) + eeg_entry("cz.TXT", table) +
      eeg_entry("Pz.txt", table[:9]) + eeg_entry("notes.doc", b"x") + eeg_entry("sub.txt/"))
write("seeds/eeg_folder", "no_extension", b"\0\x02" + eeg_entry("O1", table) + eeg_entry("O2", table) +
      eeg_entry("O3.dat", table))
write("seeds/eeg_folder", "empty_file", b"dat\0\0" + eeg_entry("a.dat", b"") + eeg_entry("b.DAT", b"\0\0"))


# --- enciphered_file: u8 kind (0 WAVE, 1 alignment, 2 data file), then the file enciphered with the
# default password (RC4, the key the MD5 digest of the first 10 bytes of the password's UTF-16LE form).
def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


import hashlib
PASSWORD = "Kv8mQz3Tn5"
CIPHER_KEY = hashlib.md5(PASSWORD.encode("utf-16-le")[:len(PASSWORD)]).digest()
write("seeds/enciphered_file", "sound.wav", u8(0) + rc4(CIPHER_KEY, riff([chunk(b"fmt ", pcm_fmt(1, 8000, 16)),
                                                                           chunk(b"data", ramp)])))
write("seeds/enciphered_file", "talk.alg", u8(1) + rc4(CIPHER_KEY, rtf_text(
    '<?xml version="1.0"?>\n<Alignment>\n<Layer Name="Words" ID="W">\n'
    '<Segment Start="0.000" End="0.500">caf&#xe9;</Segment>\n</Layer>\n</Alignment>\n')))
with open(os.path.join(HERE, "seeds", "datafile", "full.qv2.txt"), "rb") as f:
    write("seeds/enciphered_file", "talk.qv2", u8(2) + rc4(CIPHER_KEY, f.read()))
write("seeds/enciphered_file", "not_enciphered.wav", u8(0) + riff([chunk(b"fmt ", pcm_fmt(1, 8000, 8)),
                                                                    chunk(b"data", b"\x80" * 16)]))


# --- block_table: u8 mode, u8 format, u16 n, the table file's n bytes, then the wave file ------------
def block_table(blocks):
    text = "<Quavelux  Block table creationDate=Monday, December 14, 2026 time 11h 28m 14s>\r\n\r\n"
    for (ident, name, start, end, kind, rate, width, channels) in blocks:
        text += ("<Block>\r\n\t<ID>%d</ID>\r\n\t<Name>%s</Name>\r\n\t<StartIndex>%d</StartIndex>\r\n"
                 "\t<EndIndex>%d</EndIndex>\r\n\t<BlockType>%s</BlockType>\r\n\t<Freq>%d</Freq>\r\n"
                 "\t<NbByte>%d</NbByte>\r\n\t<NbChannel>%d</NbChannel>\r\n</Block>\r\n\r\n"
                 % (ident, name, start, end, kind, rate, width, channels))
    return rtf_text(text)


two_blocks = block_table([(1, "Block1", 0, 8, "WordBlock", 22050, 2, 1),
                          (2, "Block\u00e92", 100, 104, "WordBlock", 22050, 2, 1)])
block_wave = riff([chunk(b"fmt ", pcm_fmt(1, 22050, 16)), chunk(b"data", bytes(range(24)))])
write("seeds/block_table", "two_blocks", u8(0) + u8(0) + u16(len(two_blocks)) + two_blocks + block_wave)
write("seeds/block_table", "differential_bytes", u8(1 | 0) + u8(1) + u16(len(two_blocks)) + two_blocks +
      riff([chunk(b"fmt ", pcm_fmt(1, 8000, 8)), chunk(b"data", bytes(12))]))
odd = block_table([(3, "odd", 5, 5, "ByteBlock", 8000, 1, 1), (4, "after", 0, 2, "Other", 8000, 1, 1)])
write("seeds/block_table", "empty_entry_first", u8(4) + u8(2) + u16(len(odd)) + odd + block_wave)
write("seeds/block_table", "not_a_table", u8(0) + u8(0) + u16(5) + b"hello" + block_wave)

# --- profile: the INI file as QSettings reads it --------------------------------------------------
write("seeds/profile", "settings.ini", b"[FZero]\nFZeroMax=650\nNbPass=2\n[Synthesis]\nLogBandPassNbPoint=9\n"
      b"BandPassMinFreq=400\nBandPassMaxFreq=7000\nGender=female\n[Screen]\nDefaultDuration=20\n"
      b"AlignPercent=30\nScreenZoom=3\nUseBitmap=1\n[Spectro]\nSize=300\nPosition=200\n[Transfer]\n"
      b"CipherPassword=secret\n[Update]\nUpdateHost=localhost\n")
write("seeds/profile", "hostile.ini", b"[Synthesis]\nLogBandPassNbPoint=24\nBandPassMinFreq=-2147483648\n"
      b"[Screen]\nDefaultDuration=2147483647\nAlignPercent=2147483647\nScreenZoom=99999\n[FZero]\n"
      b"FZeroMax=2147483647\nNbPass=1000000\n")
write("seeds/profile", "odd_syntax.ini", b"\xef\xbb\xbf[Screen\nScreenZoom = \"4\"\n[Screen]\nScreenZoom=@Variant(\\0\\0)\n"
      b"DefaultDuration=1e9\n;comment\n[%General]\nx=\\x41\n")

# --- datafile_units and datafile_apply_ui: data files (datafile_apply_ui: u8 parts first) -------------
for name in ("full.qv2.txt", "old_unescaped.qv2.txt", "truncated.qv2.txt"):
    with open(os.path.join(HERE, "seeds", "datafile", name), "rb") as f:
        text = f.read()
    write("seeds/datafile_units", name, text)
    write("seeds/datafile_apply_ui", name, u8(0x1F) + text)
