#!/usr/bin/env python3
"""Builds the English and French dictionaries under resources/dict from open sources in Debian's packages.

    tools/make_language_data.py --compiler COMPILER [--out resources/dict]       compile the source form
    tools/make_language_data.py --compiler COMPILER --train                      train it again (minutes)
    tools/make_language_data.py --compiler COMPILER --check-training             train and compare

COMPILER is voxtrel_compile_dictionary (or $VOXTREL_DICTIONARY_COMPILER), for example
build/debug/release/tools/voxtrel_compile_dictionary.

The work has two steps. Training (slow: several minutes) reads the sources and writes the source form of
each language into tools/lexdata/source (checked in):
en_US: pronunciations from festlex-cmu, part-of-speech lexicon and tag trigram from festlex-poslex, letter to
       sound trained here on the dictionary; tobi.bin and ssep.bin are written as the analyzer reads them.
fr_FR: words from wfrench pronounced by espeak-ng, letter to sound trained here.
Each folder also gets SOURCES (every file read, with its package, version and SHA-256, then the licences and
how the sources were mapped) and heldout.txt, the tenth of the words that no training saw, with their
reference phonemes.
Compiling (seconds) turns that source form into the installed files with the engine's own loader
(voxtrel_compile_dictionary), so the compiled dict.bin is exactly what the analyzers read, and copies the
rest. Both steps are deterministic: the same packages give the same bytes, so --check-training (which
trains into a temporary folder) finds no difference from the checked-in source form. Exits with status 77
when a source or the compiler is missing.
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


def missing_sources(languages, compiler, training):
    """What the step needs and lacks: the compiler always, the packages' sources only to train."""
    missing = []
    if training:
        missing += [path for language in languages for _, path in SOURCES[language] if not os.path.exists(path)]
        if "fr" in languages and shutil.which("espeak-ng") is None:
            missing.append("espeak-ng")
    if compiler is None or not os.path.exists(compiler):
        missing.append("voxtrel_compile_dictionary (pass --compiler or set VOXTREL_DICTIONARY_COMPILER)")
    return missing


def find_compiler():
    """The compiler tool of a build of this tree, as $VOXTREL_DICTIONARY_COMPILER names it; none is looked for
    in build folders, which may hold a stale one."""
    return os.environ.get("VOXTREL_DICTIONARY_COMPILER") or None


SOURCE_FORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lexdata", "source")
FOLDERS = {"en": "en_US", "fr": "fr_FR"}
# The installed files of each language besides dict.bin, copied from its source form unchanged.
INSTALLED_COPIES = {"en": ["tobi.bin", "ssep.bin", "heldout.txt", "SOURCES"], "fr": ["heldout.txt", "SOURCES"]}


def write_held_out(path, held):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for word, phonemes in held:
            f.write("%s %s\n" % (word, " ".join(phonemes)))


def write_sources(path, language, module):
    notes = [line.strip() for line in module.__doc__.strip().splitlines()]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(sources_text(language, notes))


def train_english(compiler, work):
    """Writes work/en_US in source form."""
    held = english.build(work)
    target = os.path.join(work, "en_US")
    write_held_out(os.path.join(target, "heldout.txt"), held)
    write_sources(os.path.join(target, "SOURCES"), "en", english)


def train_french(compiler, work):
    """Writes work/fr_FR in source form (the transducer's guesses come from the compiler)."""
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

    held = french.build(work, letter_to_sound)
    target = os.path.join(work, "fr_FR")
    write_held_out(os.path.join(target, "heldout.txt"), held)
    write_sources(os.path.join(target, "SOURCES"), "fr", french)


def train(compiler, languages, source):
    """Trains the languages into `source` (one folder each, replaced whole)."""
    work = tempfile.mkdtemp(prefix="voxtrel-langdata-")
    try:
        # The two languages share nothing but the work folder (each its own sub-folder): trained side by side.
        makers = {"en": train_english, "fr": train_french}
        with ProcessPoolExecutor(2) as pool:
            for job in [pool.submit(makers[language], compiler, work) for language in languages]:
                job.result()
        for language in languages:
            target = os.path.join(source, FOLDERS[language])
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(os.path.join(work, FOLDERS[language]), target)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def source_files(folder):
    """Every file below folder, by its path relative to it."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder)] = path
    return files


def compile_languages(compiler, languages, source, out):
    """Compiles the source form of each language into out/<folder>: dict.bin, and the files copied unchanged."""
    work = tempfile.mkdtemp(prefix="voxtrel-langdata-")

    def make(language):
        folder = FOLDERS[language]
        # Each language in a work folder of its own: the compiler reads <work>/<folder>.
        own = os.path.join(work, language)
        stage = os.path.join(own, folder)
        shutil.copytree(os.path.join(source, folder), stage)
        subprocess.run([compiler, language, own], check=True)
        target = os.path.join(out, folder)
        os.makedirs(target, exist_ok=True)
        for name in ["dict.bin"] + INSTALLED_COPIES[language]:
            shutil.copyfile(os.path.join(stage, name), os.path.join(target, name))

    try:
        with ThreadPoolExecutor(len(languages)) as pool:
            for job in [pool.submit(make, language) for language in languages]:
                job.result()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_training(compiler, languages, source):
    """Trains into a temporary folder; returns the files that differ from the source form in `source`."""
    work = tempfile.mkdtemp(prefix="voxtrel-langdata-check-")
    try:
        train(compiler, languages, work)
        differences = []
        for language in languages:
            folder = FOLDERS[language]
            made = source_files(os.path.join(work, folder))
            kept = source_files(os.path.join(source, folder))
            for name in sorted(set(made) | set(kept)):
                if name not in kept:
                    differences.append("%s/%s: trained but not checked in" % (folder, name))
                elif name not in made:
                    differences.append("%s/%s: checked in but not trained" % (folder, name))
                else:
                    with open(made[name], "rb") as a, open(kept[name], "rb") as b:
                        if a.read() != b.read():
                            differences.append("%s/%s: differs from what training makes now" % (folder, name))
        return differences
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compiler", help="path of voxtrel_compile_dictionary (default: $VOXTREL_DICTIONARY_COMPILER)")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "resources", "dict"))
    parser.add_argument("--source", default=SOURCE_FORM, help="the folder of the source form (default: %(default)s)")
    parser.add_argument("--languages", default="en,fr")
    step = parser.add_mutually_exclusive_group()
    step.add_argument("--train", action="store_true", help="train the source form again, then compile it")
    step.add_argument("--check-training", action="store_true",
                      help="train into a temporary folder and compare with the source form; compiles nothing")
    args = parser.parse_args()
    languages = args.languages.split(",")
    compiler = os.path.abspath(args.compiler) if args.compiler else find_compiler()
    missing = missing_sources(languages, compiler, args.train or args.check_training)
    if missing:
        print("make_language_data: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(77)
    if args.check_training:
        differences = check_training(compiler, languages, args.source)
        for line in differences:
            print("make_language_data: " + line, file=sys.stderr)
        sys.exit(1 if differences else 0)
    if args.train:
        train(compiler, languages, args.source)
    compile_languages(compiler, languages, args.source, args.out)


if __name__ == "__main__":
    main()
