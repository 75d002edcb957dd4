#!/usr/bin/env python3
"""Builds the English and French dictionaries under resources/dict from open sources in Debian's packages.

    tools/make_language_data.py --compiler build/release/tools/voxtrel_compile_dictionary [--out resources/dict]

en_US: pronunciations from festlex-cmu, part-of-speech lexicon and tag trigram from festlex-poslex, letter to
       sound trained here on the dictionary; written as dict.bin, tobi.bin and ssep.bin.
fr_FR: words from wfrench pronounced by espeak-ng, letter to sound trained here; written as dict.bin.
Each folder gets SOURCES (every file read, with its package, version and SHA-256, then the licences and how
the sources were mapped) and heldout.txt, the tenth of the words that no training saw, with their reference
phonemes. Exits with status 77 when a source or the compiler is missing.

The source form is staged in a temporary folder and compiled by the engine's own loader
(voxtrel_compile_dictionary), so the compiled files are exactly what the analyzers read. The output is
deterministic: the same packages give the same bytes.
"""

import argparse
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from lexdata import english, french  # noqa: E402


def package_version(name):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 and result.stdout.strip() else "unknown"


LICENCES = {
    "festlex-cmu": "CMU dictionary 0.4 in festival lexicon form; free licence without commercial restrictions "
                   "(use, copy, modify and distribute with the copyright notice kept; "
                   "/usr/share/doc/festlex-cmu/copyright)",
    "festlex-poslex": "part-of-speech lexicon and trigram from Penn Treebank WSJ counts; the festival lexicons' "
                      "free licence (/usr/share/doc/festlex-poslex/copyright)",
    "wfrench": "French word list; GNU GPL version 2 or later (/usr/share/doc/wfrench/copyright)",
    "espeak-ng": "pronunciations produced by running espeak-ng with its French rules; the program and its data "
                 "are GNU GPL version 3 or later (/usr/share/doc/espeak-ng/copyright)",
}
ESPEAK_FRENCH_RULES = (sorted(glob.glob("/usr/lib/*/espeak-ng-data/fr_dict")) or ["/usr/lib/espeak-ng-data/fr_dict"])[0]
SOURCES = {
    "en": [("festlex-cmu", os.path.join(english.CMU_DIR, "cmudict-0.4.out")),
           ("festlex-cmu", os.path.join(english.CMU_DIR, "cmulex.scm")),
           ("festlex-poslex", english.POSLEX), ("festlex-poslex", english.TRIGRAM)],
    "fr": [("wfrench", french.WORDS), ("espeak-ng", ESPEAK_FRENCH_RULES)],
}


def sources_text(language, notes):
    """SOURCES: one line per file read (package, version, file, digest), then the licences and how the
    sources were mapped, as comments."""
    lines = ["# Read by tools/make_language_data.py: <Debian package> <version> <file> sha256:<digest>"]
    for package, path in SOURCES[language]:
        with open(path, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        lines.append("%s %s %s sha256:%s" % (package, package_version(package), os.path.basename(path), digest))
    lines.append("#")
    for package in sorted({package for package, _ in SOURCES[language]}):
        lines.append("# %s: %s" % (package, LICENCES[package]))
    lines.append("#")
    lines += [("# " + line).rstrip() for line in notes]
    return "\n".join(lines) + "\n"


def missing_sources(languages, compiler):
    missing = [path for language in languages for _, path in SOURCES[language] if not os.path.exists(path)]
    if "fr" in languages and shutil.which("espeak-ng") is None:
        missing.append("espeak-ng")
    if compiler is None or not os.path.exists(compiler):
        missing.append("voxtrel_compile_dictionary (pass --compiler or set VOXTREL_DICTIONARY_COMPILER)")
    return missing


def find_compiler():
    """The compiler tool of a build of this tree, as $VOXTREL_DICTIONARY_COMPILER names it; none is looked for
    in build folders, which may hold a stale one."""
    return os.environ.get("VOXTREL_DICTIONARY_COMPILER") or None


def compile_folder(compiler, language, stage):
    subprocess.run([compiler, language, stage], check=True)


def make_english(compiler, stage, out):
    held = english.build(stage)
    compile_folder(compiler, "en", stage)
    target = os.path.join(out, "en_US")
    os.makedirs(target, exist_ok=True)
    for name in ("dict.bin", "tobi.bin", "ssep.bin"):
        shutil.copyfile(os.path.join(stage, "en_US", name), os.path.join(target, name))
    with open(os.path.join(target, "heldout.txt"), "w", encoding="utf-8", newline="\n") as f:
        for word, phonemes in held:
            f.write("%s %s\n" % (word, " ".join(phonemes)))
    notes = [line.strip() for line in english.__doc__.strip().splitlines()]
    with open(os.path.join(target, "SOURCES"), "w", encoding="utf-8", newline="\n") as f:
        f.write(sources_text("en", notes))


def make_french(compiler, stage, out):
    def letter_to_sound(wfst, spellings, jobs=4):
        def run(chunk):
            result = subprocess.run([compiler, "fr-g2p", wfst], input="".join(s + "\n" for s in chunk),
                                    capture_output=True, text=True, check=True)
            return result.stdout.split("\n")[:len(chunk)]

        chunks = [spellings[k::jobs] for k in range(jobs)]
        with ThreadPoolExecutor(jobs) as pool:
            outputs = list(pool.map(run, chunks))
        guesses = {}
        for chunk, output in zip(chunks, outputs):
            guesses.update(zip(chunk, output))
        return guesses

    held = french.build(stage, letter_to_sound)
    compile_folder(compiler, "fr", stage)
    target = os.path.join(out, "fr_FR")
    os.makedirs(target, exist_ok=True)
    shutil.copyfile(os.path.join(stage, "fr_FR", "dict.bin"), os.path.join(target, "dict.bin"))
    with open(os.path.join(target, "heldout.txt"), "w", encoding="utf-8", newline="\n") as f:
        for word, phonemes in held:
            f.write("%s %s\n" % (word, " ".join(phonemes)))
    notes = [line.strip() for line in french.__doc__.strip().splitlines()]
    with open(os.path.join(target, "SOURCES"), "w", encoding="utf-8", newline="\n") as f:
        f.write(sources_text("fr", notes))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", help="path of voxtrel_compile_dictionary (default: $VOXTREL_DICTIONARY_COMPILER)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "resources", "dict"))
    parser.add_argument("--languages", default="en,fr")
    parser.add_argument("--keep-stage", help="write the source form here instead of a temporary folder")
    args = parser.parse_args()
    languages = args.languages.split(",")
    compiler = os.path.abspath(args.compiler) if args.compiler else find_compiler()
    missing = missing_sources(languages, compiler)
    if missing:
        print("make_language_data: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)
    stage = args.keep_stage or tempfile.mkdtemp(prefix="voxtrel-langdata-")
    try:
        # The two languages share nothing but the stage folder (each its own sub-folder): built side by side.
        makers = {"en": make_english, "fr": make_french}
        with ProcessPoolExecutor(2) as pool:
            jobs = [pool.submit(makers[language], compiler, stage, args.out) for language in languages]
            for job in jobs:
                job.result()
    finally:
        if not args.keep_stage:
            shutil.rmtree(stage, ignore_errors=True)


if __name__ == "__main__":
    main()
