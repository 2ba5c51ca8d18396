# The docs check of the style step (varno_check_docs of scripts/lib/docs),
# run from the project root with Debian 12's python3 and markdown-it-py
# (python3-markdown-it), which reads the Markdown as CommonMark with GitHub's
# tables. Prints one line "FILE:LINE: what is wrong" for each thing that a doc
# names and the tree does not have, and fails; or one line of what it checked.
#
# What a doc names: in code (`spans`, fenced and indented blocks), words that
# are paths of the tree (their first folder is one of the root's, or of the
# doc's own folder, or they start with ../), files of the tree by their name
# alone (name.cpp, name.cmake, ...), the project's identifiers (varno_*,
# VARNO_*, deps_*, windows_*, libcxx_*, debian_root_*); commands
# (scripts/...) in prose too; presets after --preset, beside the word preset
# and in the first column of a table headed "preset"; relative links and their
# anchors, which are GitHub's heading anchors. A path may hold a placeholder
# (KEY, VERSION) or a *: it must then match an entry. A figure that a doc
# shows is checked against its source: the screen of -screen 0, the version
# in a file name varno_VERSION or varno-VERSION, the version before
# "(static", and a number followed by the name of its setting,
# "75 (`varno_archive_problem_status`)" or "200, `varno_label_min_black`".
# Prose is checked a paragraph, a heading or a table cell at a time, under
# the number of its first line.

import glob
import json
import os
import posixpath
import re
import sys
from pathlib import Path

from markdown_it import MarkdownIt

WORD_SEPARATORS = re.compile(r"[][ \t=,;:()\"'<>|&{}$`]+")
IDENTIFIER = re.compile(r"(varno|deps|windows|libcxx|debian_root|VARNO)_[A-Za-z0-9_]*[A-Za-z0-9]")
FILE_NAME = re.compile(r"[A-Za-z0-9_.-]+\.(cpp|hpp|cmake|awk|py|md|json|in)")
PLACEHOLDER = re.compile(r"[A-Z][A-Z0-9_]+")
PRESET_WORD = re.compile(r"`([A-Za-z0-9-]+)` preset|preset `([A-Za-z0-9-]+)`")
COMMAND = re.compile(r"scripts/[A-Za-z0-9_./-]*[A-Za-z0-9_-]")
SETTING_FIGURE = re.compile(r"([0-9][0-9,]*)(?: \(|, )`([a-z_]+)`")

if len(sys.argv) > 1:
    sys.exit(f"{sys.argv[0]}: takes no arguments; run from the project root")

# What the tree has: the files that varno_tree_files lists and their folders.
entries = set()
for path in sys.stdin.read().splitlines():
    while path:
        entries.add(path)
        path = posixpath.dirname(path)
file_names = {posixpath.basename(entry) for entry in entries}
# support/testUtil stands for support/testUtil.hpp and .cpp.
stems = {entry[:i] for entry in entries for i, c in enumerate(entry) if c == "." and "/" not in entry[i:]}
# The identifiers of the code: every word of the tree's text files but the docs.
names = set()
for entry in entries:
    if entry.endswith(".md") or not os.path.isfile(entry):
        continue
    data = Path(entry).read_bytes()
    if b"\0" not in data:
        names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", data.decode("utf-8", "replace")))
cmake_presets = json.loads(Path("CMakePresets.json").read_text(encoding="utf-8"))
presets = {preset["name"] for kind in cmake_presets if kind.endswith("Presets") for preset in cmake_presets[kind]}
settings_text = Path("scripts/lib/settings").read_text(encoding="utf-8")
# The settings of one word, whose value a doc may show.
settings = dict(re.findall(r'^([a-z_]*)=([^" \n]*)$', settings_text, re.MULTILINE))
sfml = re.search(r'^deps_sources=".*\blibsfml=([^+" -]*)', settings_text, re.MULTILINE)
# Each figure: where a doc shows it, its value, what it is, and whether the
# changelog, which names the versions of the past, shows it too.
figures = [
    (r"-screen 0 ([0-9]+x[0-9]+x[0-9]+)", settings.get("varno_xvfb_screen", ""),
     "the screen (varno_xvfb_screen)", True),
    (r"varno[_-]([0-9]+\.[0-9]+\.[0-9]+)", os.environ["VARNO_PROJECT_VERSION"],
     "the version (of project())", False),
    (r"([0-9]+\.[0-9]+\.[0-9]+) \(static", sfml.group(1) if sfml else "",
     "the static SFML (deps_sources)", True),
]

# What the docs have: one line for each fault, and each heading's anchor and
# each link's, checked against each other once every doc is read.
problems = []
anchors = set()
links = []


def complain(doc, line, message):
    problems.append(f"{doc}:{line}: {message}")


# exists(PATH): whether PATH is an entry, the stem of one, or, with
# placeholders or a *, matches one.
def exists(path):
    if path in entries or path in stems:
        return True
    if not PLACEHOLDER.search(path) and "*" not in path:
        return False
    pattern = PLACEHOLDER.sub("[^/]+", re.escape(path).replace(r"\*", "[^/]*"))
    return any(re.fullmatch(pattern, entry) for entry in entries)


# check_path(DOC, LINE, WORD): a word of code or a command of prose.
def check_path(doc, line, word):
    word = re.sub(r"[.,:;]+$", "", word.removeprefix("./")).removesuffix("/")
    if word == "" or word[0] in "/~$-" or "://" in word:
        return
    if "/" not in word:
        if FILE_NAME.fullmatch(word) and word not in file_names:
            complain(doc, line, f"no file {word} in the tree")
        return
    top = word.split("/")[0]
    # A first folder of the root, else of the doc's own folder.
    if top in entries:
        path = posixpath.normpath(word)
    elif top == ".." or posixpath.join(posixpath.dirname(doc), top) in entries:
        path = posixpath.normpath(posixpath.join(posixpath.dirname(doc), word))
    else:
        return
    if not exists(path):
        complain(doc, line, f"no {path} in the tree ({word})")


def check_preset(doc, line, word):
    if word not in presets:
        complain(doc, line, f"no preset {word} in CMakePresets.json")


# check_code(DOC, LINE, TEXT): the words of a span or a line of a code block.
def check_code(doc, line, text):
    words = WORD_SEPARATORS.split(text)
    for i, word in enumerate(words):
        check_path(doc, line, word)
        name = word.removeprefix("-D")
        if IDENTIFIER.fullmatch(name) and name not in names:
            complain(doc, line, f"no {name} in the code")
        if word == "--preset" and i + 1 < len(words):
            check_preset(doc, line, words[i + 1])


# check_figures(DOC, LINE, TEXT): the values that a doc shows must be those of
# their sources.
def check_figures(doc, line, text):
    for pattern, expected, what, in_changelog in figures:
        if doc == "CHANGELOG.md" and not in_changelog:
            continue
        for match in re.finditer(pattern, text):
            if match.group(1) != expected:
                complain(doc, line, f"{what} {match.group(1)} is not that of its source, {expected}")
    for match in SETTING_FIGURE.finditer(text):
        figure, key = match.group(1).replace(",", ""), match.group(2)
        if key in settings and figure != settings[key]:
            complain(doc, line, f"the figure {figure} is not that of {key}, {settings[key]}")


# check_link(DOC, LINE, TARGET): a relative link leads to a file of the tree;
# its anchor is kept to be checked once every doc is read.
def check_link(doc, line, target):
    if re.match(r"[a-z]+:", target):
        return
    path, _, anchor = target.partition("#")
    path = posixpath.normpath(posixpath.join(posixpath.dirname(doc), path)) if path else doc
    if path not in entries and path != ".":
        complain(doc, line, f"the link {target} leads to no file")
    elif anchor:
        links.append((doc, line, path, anchor, target))


# check_prose(DOC, INLINE, PRESET_CELL): a paragraph, a heading or a table
# cell: its code spans (presets too in a PRESET_CELL, the first column of a
# table of presets), its presets, figures and commands, and its links.
def check_prose(doc, inline, preset_cell):
    line = inline.map[0] + 1
    spans = []
    plain = ""  # the text with its code spans, `span`
    words = ""  # the text without them
    targets = []
    for child in inline.children:
        if child.type == "code_inline":
            spans.append(child.content)
            plain += f"`{child.content}`"
        elif child.type in ("text", "softbreak", "hardbreak"):
            text = child.content if child.type == "text" else " "
            plain += text
            words += text
        elif child.type == "link_open":
            targets.append(child.attrs["href"])
        elif child.type == "image":
            targets.append(child.attrs["src"])
    if preset_cell:
        for span in spans:
            check_preset(doc, line, span)
    for span in spans:
        check_code(doc, line, span)
    for match in PRESET_WORD.finditer(plain):
        check_preset(doc, line, match.group(1) or match.group(2))
    check_figures(doc, line, plain)
    for match in COMMAND.finditer(words):
        check_path(doc, line, match.group())
    for target in targets:
        check_link(doc, line, target)


# check_doc(DOC): the blocks of DOC as CommonMark reads them.
def check_doc(doc):
    repeats = {}
    preset_table = False
    tokens = MarkdownIt("commonmark").enable("table").parse(Path(doc).read_text(encoding="utf-8"))
    for i, token in enumerate(tokens):
        if token.type in ("fence", "code_block"):
            # A fence's code starts on the line after the fence.
            start = token.map[0] + (2 if token.type == "fence" else 1)
            for number, text in enumerate(token.content.splitlines(), start):
                check_code(doc, number, text)
                check_figures(doc, number, text)
        elif token.type == "inline":
            opener = tokens[i - 1].type
            # A row's first cell comes right after the row's start.
            first_column = tokens[i - 2].type == "tr_open"
            if opener == "heading_open":
                # GitHub's anchor, from the text that the heading shows;
                # repeated headings get -1, -2, ... after it.
                shown = "".join(child.content for child in token.children if child.type in ("text", "code_inline"))
                anchor = re.sub(r"[^a-z0-9 _-]", "", shown.lower()).replace(" ", "-")
                seen = repeats.get(anchor, 0)
                repeats[anchor] = seen + 1
                anchors.add(f"{doc}#{anchor}-{seen}" if seen else f"{doc}#{anchor}")
            elif opener == "th_open" and first_column:
                preset_table = token.content == "preset"
            check_prose(doc, token, opener == "td_open" and first_column and preset_table)


docs = ["README.md", "tests/README.md", "CHANGELOG.md", *glob.glob("docs/*.md")]
docs = sorted(path for path in docs if os.path.isfile(path))
for doc in docs:
    check_doc(doc)
for doc, line, path, anchor, target in links:
    if f"{path}#{anchor}" not in anchors:
        complain(doc, line, f"the link {target} leads to no heading #{anchor} of {path}")
if problems:
    print("\n".join(problems))
    sys.exit(1)
print(f"docs: {len(docs)} docs name only paths, commands, presets, settings and anchors that exist,"
      " and show the values of their sources")
