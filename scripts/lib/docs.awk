# The reader of the docs check (varno_check_docs of scripts/lib/docs): reads
# the docs given as arguments, paths relative to the project root, and prints
# one line "FILE:LINE: what is wrong" for each thing a doc names that the tree
# does not have. What the tree has comes in variables (-v), as words separated
# by spaces: entries (every file and folder, relative to the root, none of
# the ignored build folders), presets (CMakePresets.json), names (every
# identifier in the tree's code), and the values that docs may show: screen
# (varno_xvfb_screen), version (of project()), sfml (the pinned SFML) and
# settings (NAME=VALUE for each setting of one word).
#
# What a doc names: in code (`spans` and fenced blocks), words that are paths
# of the tree (their first folder is one of the root's, or of the doc's own
# folder, or they start with ../), files of the tree by their name alone
# (name.cpp, name.cmake, ...), the project's identifiers (varno_*, VARNO_*,
# deps_*, windows_*, libcxx_*, debian_root_*); commands (scripts/...) in
# prose too; presets after --preset, beside the word preset and in the first
# column of a table headed "preset"; relative links and their anchors, which
# are GitHub's heading anchors. A path may hold a placeholder (KEY, VERSION)
# or a *: it must then match an entry. A figure that a doc shows is checked
# against its source: the screen of -screen 0, the version in a file name
# varno_VERSION or varno-VERSION, the version before "(static", and a number
# followed by the name of its setting, "75 (`varno_archive_problem_status`)"
# or "200, `varno_label_min_black`".

function add_set(set, list, n, i, parts) {
    n = split(list, parts, " ")
    for (i = 1; i <= n; i++) set[parts[i]] = 1
}

BEGIN {
    add_set(entry, entries)
    add_set(preset, presets)
    add_set(name, names)
    n = split(settings, pairs, " ")
    for (i = 1; i <= n; i++) setting[substr(pairs[i], 1, index(pairs[i], "=") - 1)] = substr(pairs[i], index(pairs[i], "=") + 1)
    for (e in entry) {
        base = e
        sub(/.*\//, "", base)
        basename[base] = 1
        if (index(e, "/") == 0) root_entry[e] = 1
    }
}

function complain(line, message) {
    printf "%s:%d: %s\n", doc, line, message
    bad++
}

# norm(PATH): PATH without its . and .. components.
function norm(path, n, i, parts, out, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == ".." && k > 0) { k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}

# exists(PATH): whether PATH is an entry, the stem of one (support/testUtil
# for its .hpp and .cpp), or, with placeholders or a *, matches one.
function exists(path, e, pattern) {
    if (path in entry) return 1
    for (e in entry) if (index(e, path ".") == 1 && index(substr(e, length(path) + 2), "/") == 0) return 1
    if (path !~ /[A-Z][A-Z0-9_]+|\*/) return 0
    pattern = path
    gsub(/[.+?()|^$\\]/, "\\\\&", pattern)
    gsub(/\*/, "[^/]*", pattern)
    gsub(/[A-Z][A-Z0-9_]+/, "[^/]+", pattern)
    for (e in entry) if (e ~ "^" pattern "$") return 1
    return 0
}

# check_path(LINE, WORD): a word of code or a command of prose.
function check_path(line, word, first, path) {
    sub(/^\.\//, "", word)
    sub(/[.,:;]+$/, "", word)
    sub(/\/$/, "", word)
    if (word == "" || word ~ /^[\/~$-]/ || word ~ /:\/\//) return
    if (index(word, "/") == 0) {
        if (word ~ /^[A-Za-z0-9_.-]+\.(cpp|hpp|cmake|awk|md|json|in)$/ && !(word in basename))
            complain(line, "no file " word " in the tree")
        return
    }
    first = word
    sub(/\/.*/, "", first)
    if (first == "..") path = norm(dir "/" word)
    else if (first in root_entry) path = norm(word)
    else if ((dir "/" first) in entry) path = norm(dir "/" word)
    else return
    if (!exists(path)) complain(line, "no " path " in the tree (" word ")")
}

function check_name(line, word) {
    sub(/^-D/, "", word)
    if (word ~ /^(varno|deps|windows|libcxx|debian_root|VARNO)_[A-Za-z0-9_]*[A-Za-z0-9]$/ && !(word in name))
        complain(line, "no " word " in the code")
}

function check_preset(line, word) {
    if (!(word in preset)) complain(line, "no preset " word " in CMakePresets.json")
}

# check_code(LINE, TEXT): the words of a span or a line of a code block.
function check_code(line, text, n, i, words) {
    n = split(text, words, /[][ \t=,;:()"'<>|&{}$`]+/)
    for (i = 1; i <= n; i++) {
        check_path(line, words[i])
        check_name(line, words[i])
        if (words[i] == "--preset" && i < n) check_preset(line, words[i + 1])
    }
}

# compare(LINE, TEXT, RE, SKIP, DROP, EXPECTED, WHAT): each match of RE in
# TEXT, less SKIP characters in front and DROP behind, is EXPECTED.
function compare(line, text, re, skip, drop, expected, what, value) {
    while (match(text, re)) {
        value = substr(text, RSTART + skip, RLENGTH - skip - drop)
        if (value != expected) complain(line, what " " value " is not that of its source, " expected)
        text = substr(text, RSTART + RLENGTH)
    }
}

# check_figures(LINE, TEXT): the values that a doc shows must be those of
# their sources.
function check_figures(line, text, figure, key) {
    compare(line, text, "-screen 0 [0-9]+x[0-9]+x[0-9]+", 10, 0, screen, "the screen (varno_xvfb_screen)")
    if (doc != "CHANGELOG.md")
        compare(line, text, "varno[_-][0-9]+\\.[0-9]+\\.[0-9]+", 6, 0, version, "the version (of project())")
    compare(line, text, "[0-9]+\\.[0-9]+\\.[0-9]+ \\(static", 0, 8, sfml, "the static SFML (deps_sources)")
    while (match(text, /[0-9][0-9,]*( \(|, )`[a-z_]+`/)) {
        figure = substr(text, RSTART, RLENGTH)
        text = substr(text, RSTART + RLENGTH)
        key = figure
        sub(/^[^`]*`/, "", key)
        sub(/`$/, "", key)
        sub(/[ ,(]+`.*/, "", figure)
        gsub(/,/, "", figure)
        if ((key in setting) && figure != setting[key])
            complain(line, "the figure " figure " is not that of " key ", " setting[key])
    }
}

# slug(HEADING): GitHub's anchor of a heading.
function slug(text) {
    text = tolower(text)
    gsub(/`/, "", text)
    gsub(/[^a-z0-9 _-]/, "", text)
    gsub(/ /, "-", text)
    return text
}

# prose(LINE, TEXT): a paragraph, a heading or a table row, outside code
# blocks: its code spans, its links, its commands and its presets.
function prose(line, text, rest, ticks, n, span, plain, target, path, anchor, word, cells) {
    plain = ""
    rest = text
    while (match(rest, /`+/)) {
        plain = plain substr(rest, 1, RSTART - 1)
        ticks = substr(rest, RSTART, RLENGTH)
        rest = substr(rest, RSTART + RLENGTH)
        n = index(rest, ticks)
        if (n == 0) break
        span = substr(rest, 1, n - 1)
        rest = substr(rest, n + length(ticks))
        check_code(line, span)
        plain = plain "`" span "`"
    }
    plain = plain rest
    if (table_of_presets && text ~ /^\|/) {
        split(text, cells, "|")
        rest = cells[2]
        while (match(rest, /`[^`]+`/)) {
            check_preset(line, substr(rest, RSTART + 1, RLENGTH - 2))
            rest = substr(rest, RSTART + RLENGTH)
        }
    }
    rest = plain
    while (match(rest, /`[a-z0-9A-Z-]+` preset|preset `[a-z0-9A-Z-]+`/)) {
        word = substr(rest, RSTART, RLENGTH)
        sub(/ ?preset ?/, "", word)
        gsub(/`/, "", word)
        check_preset(line, word)
        rest = substr(rest, RSTART + RLENGTH)
    }
    check_figures(line, plain)
    rest = plain
    gsub(/`[^`]*`/, "", rest)
    while (match(rest, /scripts\/[A-Za-z0-9_.\/-]*[A-Za-z0-9_-]/)) {
        check_path(line, substr(rest, RSTART, RLENGTH))
        rest = substr(rest, RSTART + RLENGTH)
    }
    rest = plain
    gsub(/`[^`]*`/, "", rest)
    while (match(rest, /\]\([^) ]+\)/)) {
        target = substr(rest, RSTART + 2, RLENGTH - 3)
        rest = substr(rest, RSTART + RLENGTH)
        if (target ~ /^[a-z]+:/) continue
        path = target
        anchor = ""
        if (index(target, "#")) {
            path = substr(target, 1, index(target, "#") - 1)
            anchor = substr(target, index(target, "#") + 1)
        }
        path = path == "" ? doc : norm(dir "/" path)
        if (!(path in entry) && path != ".") complain(line, "the link " target " leads to no file")
        else if (anchor != "") links[++nlinks] = doc ":" line "\t" path "\t" anchor "\t" target
    }
}

function flush() {
    if (paragraph != "") prose(paragraph_line, paragraph)
    paragraph = ""
}

FNR == 1 {
    flush()
    doc = FILENAME
    dir = doc
    if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
    fence = 0
    delete seen
}

/^(```|~~~)/ {
    flush()
    fence = !fence
    next
}

fence {
    check_code(FNR, $0)
    check_figures(FNR, $0)
    next
}

/^#+ / {
    flush()
    heading = $0
    sub(/^#+ +/, "", heading)
    anchor = slug(heading)
    if (anchor in seen) anchor = anchor "-" seen[slug(heading)]++
    else seen[anchor] = 1
    anchors[doc "#" anchor] = 1
    prose(FNR, heading)
    next
}

/^\|/ {
    flush()
    if (!in_table) table_of_presets = ($0 ~ /^\| *preset *\|/)
    in_table = 1
    prose(FNR, $0)
    next
}

{ in_table = 0 }

/^[ \t]*$/ {
    flush()
    next
}

{
    if (paragraph == "") paragraph_line = FNR
    paragraph = paragraph (paragraph == "" ? "" : " ") $0
}

END {
    flush()
    for (i = 1; i <= nlinks; i++) {
        split(links[i], link, "\t")
        if (!((link[2] "#" link[3]) in anchors)) {
            printf "%s: the link %s leads to no heading #%s of %s\n", link[1], link[4], link[3], link[2]
            bad++
        }
    }
    exit bad > 0
}
