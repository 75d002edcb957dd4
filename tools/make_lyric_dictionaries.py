#!/usr/bin/env python3
"""Writes the Korean, Mandarin and Taiwanese lyric dictionaries under resources/dict.

ko_KR/dict.bin      settings and the table of all 11,172 Hangul syllables, from the decomposition rules.
zh_CN/dict.bin      settings, hanzi -> pinyin and pinyin -> phonemes. Single characters take their most
                    frequent reading from the word list of the npm package @pinyin-pro/data (ISC licence),
                    else the first Unihan kMandarin reading; words of two or more characters from that list
                    are added where their reading differs from the readings of their characters.
zh_TW/dict.bin      settings with tone symbols, bopomofo -> pinyin, hanzi -> pinyin (the Unihan Taiwan
                    reading where the word list has none, the word list's readings for words and their traditional
                    spellings) and pinyin -> phonemes.
chinese.initial.bin and chinese.final.bin (both Chinese folders): CRF models that guess the initial and
the final of a spelling the phoneme table lacks, weighted from the table itself.

The word list is read as data from the package tarball (npm pack @pinyin-pro/data@1.3.1, ISC licence, fetched
and checked by ./setup); none of its code runs.

Every dict.bin is: u16 1, u16 0, the settings as a string map image (u64 count, then u32-length keys and
values), then each table preceded by its u64 byte length. The output is deterministic: the same sources give
the same bytes. Each folder gets a SOURCES file naming what was read: the Debian package and version and the
SHA-256 of each source file. Exits with status 77 when a source is missing.
"""

import argparse
import bz2
import functools
import hashlib
import json
import os
import struct
import subprocess
import sys
import subprocess
import tarfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from lexdata import crf  # noqa: E402

# ---------------------------------------------------------------------------------------------------------------
# Binary images


def string_image(text):
    data = text.encode("utf-8")
    return struct.pack("<I", len(data)) + data


def settings_image(settings):
    out = struct.pack("<Q", len(settings))
    for key in sorted(settings):
        out += string_image(key) + string_image(settings[key])
    return out


def dictionary_image(settings, sections):
    out = struct.pack("<HH", 1, 0) + settings_image(settings)
    for section in sections:
        out += struct.pack("<Q", len(section)) + section
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{path}: {len(data)} bytes")


# ---------------------------------------------------------------------------------------------------------------
# Korean

KO_INITIALS = ["g", "G", "n", "d", "D", "r", "m", "b", "B", "s", "S", "", "z", "Z", "c", "k", "t", "p", "h"]
KO_VOWELS = ["a", "e", "ja", "je", "v", "e", "jv", "je", "o", "oa", "ue", "ue", "jo", "u", "uv", "ue", "ui", "ju",
             "U", "Ui", "i"]
# Final jamo in their order (index 0 = none) and the class each one is sung as.
KO_FINALS = [("", ""), ("ㄱ", "GX"), ("ㄲ", "GX"), ("ㄳ", "GX"), ("ㄴ", "NX"), ("ㄵ", "NX"), ("ㄶ", "NX"),
             ("ㄷ", "DX"), ("ㄹ", "LX"), ("ㄺ", "GX"), ("ㄻ", "MX"), ("ㄼ", "LX"), ("ㄽ", "LX"), ("ㄾ", "LX"),
             ("ㄿ", "BX"), ("ㅀ", "LX"), ("ㅁ", "MX"), ("ㅂ", "BX"), ("ㅄ", "BX"), ("ㅅ", "DX"), ("ㅆ", "DX"),
             ("ㅇ", "OX"), ("ㅈ", "DX"), ("ㅊ", "DX"), ("ㅋ", "GX"), ("ㅌ", "DX"), ("ㅍ", "BX"), ("ㅎ", "DX")]
KO_VOWEL_SET = ["a", "e", "ja", "je", "v", "jv", "o", "oa", "ue", "jo", "u", "uv", "ui", "ju", "U", "Ui", "i", "nn"]
# A continued diphthong is sung on its last vowel.
KO_STRETCH = [("ja", "a"), ("je", "e"), ("jv", "v"), ("oa", "a"), ("ue", "e"), ("jo", "o"), ("uv", "v"),
              ("ui", "i"), ("ju", "u"), ("Ui", "i")]
SCORE_MARKS = "UNDEFINED,=＝,_＿,×＃#,※＄$,＠@,＾^,％%"


def korean_table():
    assert len(KO_INITIALS) == 19 and len(KO_VOWELS) == 21 and len(KO_FINALS) == 28
    lines = []
    for index in range(11172):
        initial, vowel, final = index // 588, (index % 588) // 28, index % 28
        phonemes = [p for p in (KO_INITIALS[initial], KO_VOWELS[vowel], KO_FINALS[final][1]) if p]
        lines.append(chr(0xAC00 + index) + " " + " ".join(phonemes) + "\n")
    return "".join(lines).encode("utf-8")


def korean_dictionary():
    settings = {
        "VOWELS": ", ".join(KO_VOWEL_SET),
        "VOWEL_STRETCH_RULES": "; ".join(f"{v}:{v},{tail}" for v, tail in KO_STRETCH) + ";",
        "SCORE_MARKS": SCORE_MARKS,
    }
    return dictionary_image(settings, [korean_table()])


# ---------------------------------------------------------------------------------------------------------------
# Pinyin

INITIALS = ["zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "r", "z", "c", "s"]
INITIAL_PHONEME = {"x": "sx"}
FINALS = {"a", "o", "e", "eh", "ai", "ei", "ao", "ou", "an", "en", "ang", "eng", "ong", "ii", "iii", "i", "ia",
          "ie", "iao", "iou", "ian", "in", "iang", "ing", "iong", "io", "u", "ua", "uo", "uai", "uei", "uan", "uen",
          "uang", "ueng", "v", "ve", "van", "vn", "er"}
VOWELS = ["a", "o", "e", "eh", "ai", "ei", "ao", "ou", "an", "en", "ang", "eng", "ong", "ii", "iii", "i", "ia", "ie",
          "iao", "io", "iou", "ian", "in", "iang", "ing", "iong", "u", "ua", "ue", "uo", "uai", "uei", "uan", "uen",
          "uang", "ueng", "v", "va", "ve", "van", "vn", "er", "nn", "ll"]
Y_W = {"yi": "i", "ya": "ia", "yo": "io", "ye": "ie", "yao": "iao", "you": "iou", "yan": "ian", "yin": "in",
       "yang": "iang", "ying": "ing", "yong": "iong", "yu": "v", "yue": "ve", "yuan": "van", "yun": "vn",
       "wu": "u", "wa": "ua", "wo": "uo", "wai": "uai", "wei": "uei", "wan": "uan", "wen": "uen", "wang": "uang",
       "weng": "ueng", "wong": "ueng"}
NASALS = {"m": ["m"], "n": ["nn"], "ng": ["nn"], "hm": ["h", "m"], "hng": ["h", "nn"]}
# Stretching a syllable over further notes keeps the head of a compound vowel on the first note.
STRETCH_HEADS = [("ai", "a"), ("ei", "e"), ("ao", "a"), ("ou", "o"), ("an", "a"), ("en", "e"), ("ang", "a"),
                 ("eng", "e"), ("ong", "o"), ("iao", "ia"), ("iou", "io"), ("ian", "ia"), ("in", "i"), ("iang", "ia"),
                 ("ing", "i"), ("iong", "io"), ("uai", "ua"), ("uei", "ue"), ("uan", "ua"), ("uen", "ue"),
                 ("uang", "ua"), ("ueng", "ue"), ("van", "va"), ("vn", "v")]

TONE_MARKS = {"\u0304": 1, "\u0301": 2, "\u030c": 3, "\u0300": 4}


# The word list repeats a few thousand readings over a million syllables.
@functools.lru_cache(maxsize=None)
def split_reading(reading):
    """Unihan pinyin with tone marks (nǚ) -> (toneless spelling with v for ü, tone 0-4)."""
    tone = 0
    letters = []
    for c in unicodedata.normalize("NFD", reading):
        if c in TONE_MARKS:
            tone = TONE_MARKS[c]
        elif c == "\u0308":
            letters[-1] = "v"
        elif unicodedata.combining(c):
            raise ValueError(f"unexpected mark in {reading!r}")
        else:
            letters.append(c)
    spelling = "".join(letters)
    if not spelling.isascii() or not spelling.isalpha():
        raise ValueError(f"unexpected reading {reading!r}")
    return spelling, tone


def syllable_phonemes(spelling):
    """Toneless pinyin -> [initial, final] phonemes (the initial only when there is one)."""
    if spelling in NASALS:
        return NASALS[spelling]
    if spelling in Y_W:
        return [Y_W[spelling]]
    initial = next((i for i in INITIALS if spelling.startswith(i) and len(spelling) > len(i)), "")
    final = spelling[len(initial):]
    if initial in ("j", "q", "x"):
        final = {"u": "v", "ue": "ve", "uan": "van", "un": "vn"}.get(final, final)
    if initial in ("z", "c", "s") and final == "i":
        final = "ii"
    if initial in ("zh", "ch", "sh", "r") and final == "i":
        final = "iii"
    final = {"iu": "iou", "ui": "uei", "un": "uen", "ue": "ve"}.get(final, final)
    if final not in FINALS:
        raise ValueError(f"cannot split {spelling!r}")
    return ([INITIAL_PHONEME.get(initial, initial)] if initial else []) + [final]


def read_unihan(path):
    """code point -> list of readings (kMandarin: mainland first, Taiwan second when it differs)."""
    opener = bz2.open if path.endswith(".bz2") else open
    readings = {}
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and fields[1] == "kMandarin":
                readings[int(fields[0][2:], 16)] = fields[2].split()
    if not readings:
        sys.exit(f"{path}: no kMandarin readings")
    return readings


# Words rarer than this (relative frequency in the word list) are left out to keep the table small.
WORD_FREQUENCY_FLOOR = 3e-11
# The word list writes the tone sandhi of these two characters; the tables keep their own tones.
CITATION = {"一": ("yi", 1), "不": ("bu", 4)}


def read_words(path):
    """The word list of @pinyin-pro/data: text -> (readings, frequency); from the package tarball or
    its json/complete.json, read as data."""
    if path.endswith(".tgz"):
        with tarfile.open(path) as archive:
            data = archive.extractfile("package/json/complete.json").read()
            simplified = json.loads(archive.extractfile("package/json/traditional.json").read())
    else:
        with open(path, "rb") as f:
            data = f.read()
        with open(os.path.join(os.path.dirname(path), "traditional.json"), "rb") as f:
            simplified = json.load(f)
    words = {}
    for text, (reading, frequency) in json.loads(data).items():
        syllables = reading.split()
        if len(syllables) != len(text):
            continue
        try:
            parsed = [CITATION.get(c) or split_reading(s) for c, s in zip(text, syllables)]
        except ValueError:
            continue
        words[text] = (parsed, frequency)
    return words, simplified


def hanzi_table(readings, taiwan, words=None, simplified=None):
    """Single characters first, then the words whose reading the characters alone would not give."""
    words = words or {}
    single = {}
    for code in sorted(readings):
        values = readings[code]
        single[chr(code)] = split_reading(values[1] if taiwan and len(values) > 1 else values[0])
    # The most frequent reading of a character is the one the word list gives it alone.
    to_simplified = simplified or {}
    for char in list(single):
        base = to_simplified.get(char, char) if taiwan else char
        if base in words:
            single[char] = words[base][0][0]
    entries = {char: [reading] for char, reading in single.items()}
    traditional = {}
    if taiwan:
        for trad, simp in sorted(to_simplified.items()):
            traditional.setdefault(simp, []).append(trad)
    for text, (parsed, frequency) in sorted(words.items()):
        if len(text) < 2 or frequency < WORD_FREQUENCY_FLOOR or any(c not in single for c in text):
            continue
        spellings = [text]
        if taiwan:
            forms = [traditional.get(c, [c]) for c in text]
            if all(len(f) == 1 for f in forms):
                spellings = ["".join(f[0] for f in forms)]
        for spelling in spellings:
            if any(c not in single for c in spelling):
                continue
            if [single[c] for c in spelling] != parsed and spelling not in entries:
                entries[spelling] = parsed
    source = "Unihan kMandarin and the @pinyin-pro/data word list" if words else "Unihan kMandarin"
    lines = [f"# hanzi -> pinyin with tone digit, from {source}\n"]
    spellings = set()
    for text in sorted(entries):
        parsed = entries[text]
        spellings.update(s for s, _ in parsed)
        lines.append(text + " " + "".join(f"{s}{t}" for s, t in parsed) + "\n")
    return "".join(lines).encode("utf-8"), spellings


def phoneme_rows(spellings):
    rows = {}
    for spelling in sorted(spellings):
        rows[spelling] = syllable_phonemes(spelling)
    # ü typed as such, and the common lue/nue for lüe/nüe.
    for alias, spelling in (("lü", "lv"), ("nü", "nv"), ("lüe", "lve"), ("nüe", "nve"), ("lue", "lve"),
                            ("nue", "nve")):
        rows.setdefault(alias, rows[spelling])
    return rows


def phoneme_table(rows):
    return "".join(f"{key} {' '.join(value)}\n" for key, value in sorted(rows.items())).encode("utf-8")


def chinese_settings():
    rules = []
    for vowel, head in STRETCH_HEADS:
        for tone in range(5):
            rules.append(f"{vowel}{tone}:{head}{tone},{vowel}{tone}")
    return {"VOWELS": ", ".join(VOWELS), "VOWEL_STRETCH_RULES": "; ".join(rules) + ";"}


# ---------------------------------------------------------------------------------------------------------------
# Bopomofo

BPMF_INITIALS = {"b": "ㄅ", "p": "ㄆ", "m": "ㄇ", "f": "ㄈ", "d": "ㄉ", "t": "ㄊ", "n": "ㄋ", "l": "ㄌ", "g": "ㄍ",
                 "k": "ㄎ", "h": "ㄏ", "j": "ㄐ", "q": "ㄑ", "sx": "ㄒ", "zh": "ㄓ", "ch": "ㄔ", "sh": "ㄕ", "r": "ㄖ",
                 "z": "ㄗ", "c": "ㄘ", "s": "ㄙ"}
BPMF_FINALS = {"a": "ㄚ", "o": "ㄛ", "e": "ㄜ", "eh": "ㄝ", "ai": "ㄞ", "ei": "ㄟ", "ao": "ㄠ", "ou": "ㄡ", "an": "ㄢ",
               "en": "ㄣ", "ang": "ㄤ", "eng": "ㄥ", "er": "ㄦ", "ii": "", "iii": "", "i": "ㄧ", "ia": "ㄧㄚ",
               "io": "ㄧㄛ", "ie": "ㄧㄝ", "iao": "ㄧㄠ", "iou": "ㄧㄡ", "ian": "ㄧㄢ", "in": "ㄧㄣ", "iang": "ㄧㄤ",
               "ing": "ㄧㄥ", "iong": "ㄩㄥ", "u": "ㄨ", "ua": "ㄨㄚ", "uo": "ㄨㄛ", "uai": "ㄨㄞ", "uei": "ㄨㄟ",
               "uan": "ㄨㄢ", "uen": "ㄨㄣ", "uang": "ㄨㄤ", "ueng": "ㄨㄥ", "ong": "ㄨㄥ", "v": "ㄩ", "ve": "ㄩㄝ",
               "van": "ㄩㄢ", "vn": "ㄩㄣ"}
TONE_SYMBOLS = {0: "˙", 1: "ˉ", 2: "ˊ", 3: "ˇ", 4: "ˋ"}


def bopomofo_table(rows):
    table = {}
    for spelling, phonemes in sorted(rows.items()):
        if not spelling.isascii() or spelling in NASALS or spelling in ("lue", "nue", "wong"):
            continue
        initial = BPMF_INITIALS[phonemes[0]] if len(phonemes) == 2 else ""
        key = initial + BPMF_FINALS[phonemes[-1]]
        if key in table:
            raise ValueError(f"bopomofo {key} for both {table[key]} and {spelling}")
        table[key] = spelling
    lines = ["# bopomofo -> pinyin without tone\n"]
    lines += [f"{key} {value}\n" for key, value in sorted(table.items())]
    return "".join(lines).encode("utf-8")


# ---------------------------------------------------------------------------------------------------------------
# CRF models (binary model image: header, labels, templates, double-array feature dictionary, float weights)


def crf_model_image(labels, columns, templates, features, weights):
    model = crf.CrfModel(labels, columns, templates)
    model.features = dict(features)
    model.weights = list(weights)
    return model.to_binary()


def estimate_row(spelling):
    """The 12 columns the estimator reads: letters 1-6, then the last six letters right-aligned."""
    letters = spelling[:6]
    tail = spelling[-6:]
    return [letters[i] if i < len(letters) else "-" for i in range(6)] + \
           ["-"] * (6 - len(tail)) + list(tail)


def crf_model(rows, pick, columns_of_template):
    """A one-row unigram model: each template's feature votes for the labels it was seen with, weighted
    by its length so that the most specific known prefix or suffix decides."""
    samples = [(estimate_row(s), pick(p)) for s, p in sorted(rows.items()) if s.isascii()]
    labels = sorted({label for _, label in samples})
    templates = []
    counts = {}
    redundant = set()
    for number, columns in enumerate(columns_of_template):
        name = f"U{number:02d}:"
        templates.append(name + "/".join(f"%x[0,{c}]" for c in columns))
        for row, label in samples:
            key = name + "/".join(row[c] for c in columns)
            counts.setdefault(key, {}).setdefault(label, 0)
            counts[key][label] += 1
            # The templates nest, so a key under a parent that already names one label adds nothing.
            if number > 0:
                parent = f"U{number - 1:02d}:" + "/".join(row[c] for c in columns_of_template[number - 1])
                if len(counts[parent]) == 1 or parent in redundant:
                    redundant.add(key)
    features = {}
    weights = []
    for key in sorted(k for k in counts if k not in redundant):
        features[key] = len(weights)
        total = sum(counts[key].values())
        scale = key.count("/") + 1
        weights += [scale * counts[key].get(label, 0) / total for label in labels]
    return crf_model_image(labels, 12, templates, features, weights)


def chinese_models(rows):
    initial = crf_model(rows, lambda p: p[0] if len(p) == 2 else "-",
                        [list(range(n)) for n in range(1, 4)])
    final = crf_model(rows, lambda p: p[-1], [list(range(12 - n, 12)) for n in range(1, 5)])
    return initial, final


# ---------------------------------------------------------------------------------------------------------------
# Source records


def package_version(package):
    try:
        result = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True)
    except OSError:
        return "unknown"
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "unknown"


def sources_record(sources):
    """SOURCES text for (package, path) or (package, path, version) entries read by this script (the version
    is the Debian package's unless given); an empty list for rules alone."""
    lines = ["# Read by tools/make_lyric_dictionaries.py: <package> <version> <file> sha256:<digest>"]
    for package, path, *version in sources:
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        lines.append(f"{package} {version[0] if version else package_version(package)} {os.path.basename(path)} "
                     f"sha256:{digest}")
    if not sources:
        lines.append("# nothing: the tables follow from rules written in the script")
    return ("\n".join(lines) + "\n").encode("utf-8")


# ---------------------------------------------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default="/usr/share/unicode/Unihan_Readings.txt.bz2",
                        help="Unihan_Readings.txt (plain or .bz2), from Debian's unicode-data")
    parser.add_argument("--words", default=os.path.join(here, "..", "third_party", "sources", "pinyin-pro-data-1.3.1.tgz"),
                        help="the @pinyin-pro/data package tarball (or its json/complete.json)")
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "dict"))
    args = parser.parse_args()
    if not os.path.exists(args.unihan) and os.path.exists(args.unihan[:-4]):
        args.unihan = args.unihan[:-4]
    if not os.path.exists(args.unihan):
        print(f"make_lyric_dictionaries: no Unihan readings at {args.unihan} (install unicode-data)", file=sys.stderr)
        sys.exit(77)
    if not os.path.exists(args.words):
        print(f"make_lyric_dictionaries: no word list at {args.words} (./setup fetches it)", file=sys.stderr)
        sys.exit(77)
    words, simplified = read_words(args.words)

    write(os.path.join(args.out, "ko_KR", "dict.bin"), korean_dictionary())
    write(os.path.join(args.out, "ko_KR", "SOURCES"), sources_record([]))

    readings = read_unihan(args.unihan)
    for folder, taiwan in (("zh_CN", False), ("zh_TW", True)):
        hanzi, spellings = hanzi_table(readings, taiwan, words, simplified)
        rows = phoneme_rows(spellings)
        settings = chinese_settings()
        sections = [hanzi, phoneme_table(rows)]
        if taiwan:
            settings.update({f"TONE_SYMBOLS_{tone}": symbol for tone, symbol in TONE_SYMBOLS.items()})
            sections.insert(0, bopomofo_table(rows))
        write(os.path.join(args.out, folder, "dict.bin"), dictionary_image(settings, sections))
        initial, final = chinese_models(rows)
        write(os.path.join(args.out, folder, "chinese.initial.bin"), initial)
        write(os.path.join(args.out, folder, "chinese.final.bin"), final)
        write(os.path.join(args.out, folder, "SOURCES"),
              sources_record([("unicode-data", args.unihan), ("npm:@pinyin-pro/data", args.words, "1.3.1")]))


if __name__ == "__main__":
    main()
