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

from markdown_it import MarkdownIt

WORD_SEPARATORS = re.compile(r"[][ \t=,;:()\"'<>|&{}$`]+")
IDENTIFIER = re.compile(r"(varno|deps|windows|libcxx|debian_root|VARNO)_[A-Za-z0-9_]*[A-Za-z0-9]")
FILE_NAME = re.compile(r"[A-Za-z0-9_.-]+\.(cpp|hpp|cmake|awk|py|md|json|in)")
PLACEHOLDER = re.compile(r"[A-Z][A-Z0-9_]+")
PRESET_WORD = re.compile(r"`([A-Za-z0-9-]+)` preset|preset `([A-Za-z0-9-]+)`")
COMMAND = re.compile(r"scripts/[A-Za-z0-9_./-]*[A-Za-z0-9_-]")
SETTING_FIGURE = re.compile(r"([0-9][0-9,]*)(?: \(|, )`([a-z_]+)`")


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


# first(PATTERN, TEXT): the first group of PATTERN's first match in TEXT, or "".
def first(pattern, text):
    match = re.search(pattern, text, re.MULTILINE)
    return match.group(1) if match else ""


# tree_entries(FILES): every file and folder of the tree, from the files that
# varno_tree_files lists.
def tree_entries(files):
    entries = set()
    for path in files:
        while path:
            entries.add(path)
            path = posixpath.dirname(path)
    return entries


# code_names(ENTRIES): every word of the tree's text files but the docs.
def code_names(entries):
    names = set()
    for path in entries:
        if path.endswith(".md") or not os.path.isfile(path):
            continue
        with open(path, "rb") as file:
            data = file.read()
        if b"\0" not in data:
            names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", data.decode("utf-8", "replace")))
    return names


# slug(INLINE): GitHub's anchor of a heading, from the text that it shows.
def slug(inline):
    text = "".join(child.content for child in inline.children if child.type in ("text", "code_inline"))
    return re.sub(r"[^a-z0-9 _-]", "", text.lower()).replace(" ", "-")


class DocsCheck:
    # What the tree has: its entries, presets and identifiers, and the values
    # that docs may show.
    def __init__(self):
        self.entries = tree_entries(sys.stdin.read().splitlines())
        self.root_entries = {path for path in self.entries if "/" not in path}
        self.file_names = {posixpath.basename(path) for path in self.entries}
        # support/testUtil stands for support/testUtil.hpp and .cpp.
        self.stems = {path[:i] for path in self.entries for i, c in enumerate(path) if c == "." and "/" not in path[i:]}
        self.names = code_names(self.entries)
        with open("CMakePresets.json", encoding="utf-8") as file:
            presets = json.load(file)
        self.presets = {preset["name"] for kind in presets if kind.endswith("Presets") for preset in presets[kind]}
        settings = read("scripts/lib/settings")
        # The settings of one word, whose value a doc may show.
        self.settings = dict(re.findall(r'^([a-z_]*)=([^" \n]*)$', settings, re.MULTILINE))
        # Each figure: where a doc shows it, its value, what it is, and whether
        # the changelog, which names the versions of the past, shows it too.
        self.figures = [
            (r"-screen 0 ([0-9]+x[0-9]+x[0-9]+)", self.settings.get("varno_xvfb_screen", ""),
             "the screen (varno_xvfb_screen)", True),
            (r"varno[_-]([0-9]+\.[0-9]+\.[0-9]+)", os.environ["VARNO_PROJECT_VERSION"],
             "the version (of project())", False),
            (r"([0-9]+\.[0-9]+\.[0-9]+) \(static", first(r'^deps_sources=".*\blibsfml=([^+" -]*)', settings),
             "the static SFML (deps_sources)", True),
        ]
        self.markdown = MarkdownIt("commonmark").enable("table")
        self.problems = 0
        self.anchors = set()
        self.links = []

    def complain(self, line, message):
        print(f"{self.doc}:{line}: {message}")
        self.problems += 1

    # exists(PATH): whether PATH is an entry, the stem of one, or, with
    # placeholders or a *, matches one.
    def exists(self, path):
        if path in self.entries or path in self.stems:
            return True
        if not PLACEHOLDER.search(path) and "*" not in path:
            return False
        pattern = PLACEHOLDER.sub("[^/]+", re.escape(path).replace(r"\*", "[^/]*"))
        return any(re.fullmatch(pattern, entry) for entry in self.entries)

    # check_path(LINE, WORD): a word of code or a command of prose.
    def check_path(self, line, word):
        word = re.sub(r"[.,:;]+$", "", word.removeprefix("./")).removesuffix("/")
        if word == "" or word[0] in "/~$-" or "://" in word:
            return
        if "/" not in word:
            if FILE_NAME.fullmatch(word) and word not in self.file_names:
                self.complain(line, f"no file {word} in the tree")
            return
        top = word.split("/")[0]
        if top in self.root_entries:
            path = posixpath.normpath(word)
        elif top == ".." or posixpath.join(self.dir, top) in self.entries:
            path = posixpath.normpath(posixpath.join(self.dir, word))
        else:
            return
        if not self.exists(path):
            self.complain(line, f"no {path} in the tree ({word})")

    def check_name(self, line, word):
        word = word.removeprefix("-D")
        if IDENTIFIER.fullmatch(word) and word not in self.names:
            self.complain(line, f"no {word} in the code")

    def check_preset(self, line, word):
        if word not in self.presets:
            self.complain(line, f"no preset {word} in CMakePresets.json")

    # check_code(LINE, TEXT): the words of a span or a line of a code block.
    def check_code(self, line, text):
        words = WORD_SEPARATORS.split(text)
        for i, word in enumerate(words):
            self.check_path(line, word)
            self.check_name(line, word)
            if word == "--preset" and i + 1 < len(words):
                self.check_preset(line, words[i + 1])

    # check_figures(LINE, TEXT): the values that a doc shows must be those of
    # their sources.
    def check_figures(self, line, text):
        for pattern, expected, what, in_changelog in self.figures:
            if self.doc == "CHANGELOG.md" and not in_changelog:
                continue
            for match in re.finditer(pattern, text):
                if match.group(1) != expected:
                    self.complain(line, f"{what} {match.group(1)} is not that of its source, {expected}")
        for match in SETTING_FIGURE.finditer(text):
            figure, key = match.group(1).replace(",", ""), match.group(2)
            if key in self.settings and figure != self.settings[key]:
                self.complain(line, f"the figure {figure} is not that of {key}, {self.settings[key]}")

    # check_link(LINE, TARGET): a relative link leads to a file of the tree,
    # and its anchor, checked once every doc is read, to a heading.
    def check_link(self, line, target):
        if re.match(r"[a-z]+:", target):
            return
        path, _, anchor = target.partition("#")
        path = posixpath.normpath(posixpath.join(self.dir, path)) if path else self.doc
        if path not in self.entries and path != ".":
            self.complain(line, f"the link {target} leads to no file")
        elif anchor:
            self.links.append((f"{self.doc}:{line}", path, anchor, target))

    # prose(INLINE): a paragraph, a heading or a table cell: its code spans,
    # its presets, figures and commands, and its links.
    def prose(self, inline):
        line = inline.map[0] + 1
        plain = ""  # the text with its code spans, `span`
        words = ""  # the text without them
        targets = []
        for child in inline.children:
            if child.type == "code_inline":
                self.check_code(line, child.content)
                plain += f"`{child.content}`"
            elif child.type in ("text", "softbreak", "hardbreak"):
                text = child.content if child.type == "text" else " "
                plain += text
                words += text
            elif child.type in ("link_open", "image"):
                targets.append(child.attrs["href" if child.type == "link_open" else "src"])
        for match in PRESET_WORD.finditer(plain):
            self.check_preset(line, match.group(1) or match.group(2))
        self.check_figures(line, plain)
        for match in COMMAND.finditer(words):
            self.check_path(line, match.group())
        for target in targets:
            self.check_link(line, target)

    # read_doc(DOC): the blocks of DOC as CommonMark reads them.
    def read_doc(self, doc):
        self.doc = doc
        self.dir = posixpath.dirname(doc)
        repeats = {}
        tokens = self.markdown.parse(read(doc))
        for i, token in enumerate(tokens):
            if token.type in ("fence", "code_block"):
                # A fence's code starts on the line after the fence.
                start = token.map[0] + (2 if token.type == "fence" else 1)
                for number, text in enumerate(token.content.splitlines(), start):
                    self.check_code(number, text)
                    self.check_figures(number, text)
            elif token.type == "table_open":
                preset_table = False
            elif token.type == "tr_open":
                column = 0
            elif token.type in ("th_open", "td_open"):
                column += 1
            elif token.type == "inline":
                opener = tokens[i - 1].type
                if opener == "heading_open":
                    # Repeated headings get -1, -2, ... after their anchor.
                    anchor = slug(token)
                    seen = repeats.get(anchor, 0)
                    repeats[anchor] = seen + 1
                    self.anchors.add(f"{doc}#{anchor}-{seen}" if seen else f"{doc}#{anchor}")
                elif opener == "th_open" and column == 1:
                    preset_table = token.content == "preset"
                elif opener == "td_open" and column == 1 and preset_table:
                    for child in token.children:
                        if child.type == "code_inline":
                            self.check_preset(token.map[0] + 1, child.content)
                self.prose(token)

    # check(DOCS): reads DOCS, then checks the anchors of their links.
    def check(self, docs):
        for doc in docs:
            self.read_doc(doc)
        for where, path, anchor, target in self.links:
            if f"{path}#{anchor}" not in self.anchors:
                print(f"{where}: the link {target} leads to no heading #{anchor} of {path}")
                self.problems += 1
        return self.problems == 0


def main():
    if len(sys.argv) > 1:
        sys.exit(f"{sys.argv[0]}: takes no arguments; run from the project root")
    docs = ["README.md", "tests/README.md", "CHANGELOG.md", *glob.glob("docs/*.md")]
    docs = sorted(path for path in docs if os.path.isfile(path))
    if not DocsCheck().check(docs):
        sys.exit(1)
    print(f"docs: {len(docs)} docs name only paths, commands, presets, settings and anchors that exist,"
          " and show the values of their sources")


if __name__ == "__main__":
    main()
