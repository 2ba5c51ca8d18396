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
# What a doc names: in code (`spans`, fenced and indented blocks), words that
# are paths of the tree (their first folder is one of the root's, or of the
# doc's own folder, or they start with ../), files of the tree by their name alone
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

# expand_tabs(LINE): LINE with the tabs of its indentation as the spaces to
# the next multiple of four that they stand for.
function expand_tabs(line, i, c, column, spaces) {
    column = 0
    for (i = 1; i <= length(line); i++) {
        c = substr(line, i, 1)
        if (c == " ") column++
        else if (c == "\t") column += 4 - column % 4
        else break
    }
    spaces = sprintf("%" column "s", "")
    return spaces substr(line, i)
}

# starts_block(TEXT): whether TEXT, a line less its indentation, opens a
# block of its own rather than going on with a paragraph: a fence, a heading,
# a table row or a list item that may interrupt a paragraph (a bullet or an
# ordered item that starts at 1, with something after its marker).
function starts_block(text) {
    return text ~ /^(```|~~~|#+ |\|)/ || text ~ /^([-*+]|1[.)]) +[^ ]/
}

# closes_fence(TEXT): whether TEXT, a line less its item's indentation, is
# the fence that closes the open one: at most three spaces, then at least as
# many of its marks as opened it, and nothing else.
function closes_fence(text, mark) {
    match(text, /^ */)
    if (RLENGTH > 3) return 0
    text = substr(text, RLENGTH + 1)
    sub(/ +$/, "", text)
    mark = substr(fence_mark, 1, 1)
    if (length(text) < length(fence_mark)) return 0
    gsub(mark, "", text)
    return text == ""
}

# heading(LINE, TEXT): a heading, whose anchor a link may name.
function heading(line, text, anchor) {
    sub(/^#+ +/, "", text)
    anchor = slug(text)
    if (anchor in seen) anchor = anchor "-" seen[slug(text)]++
    else seen[anchor] = 1
    anchors[doc "#" anchor] = 1
    prose(line, text)
}

# code_line(LINE, TEXT): a line of a fenced or an indented code block.
function code_line(line, text) {
    check_code(line, text)
    check_figures(line, text)
}

# The blocks, as CommonMark reads them, as far as the docs use them: list
# items, each with the column its content starts at; fenced code blocks, whose
# fence has at most three spaces of indentation in its item; indented code
# blocks, four spaces or more past the item's content column, which cannot
# interrupt a paragraph (a paragraph's line indented so goes on with it, as
# does a lazy line that the item's column does not reach); headings, table
# rows and paragraphs.
FNR == 1 {
    flush()
    doc = FILENAME
    dir = doc
    if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
    fence = 0
    items = 0
    in_table = 0
    delete seen
}

{
    text = expand_tabs($0)
    match(text, /^ */)
    indent = RLENGTH
    blank = text ~ /^ *$/
}

# Inside a fence: its closing fence, or a line of code; a line that its item's
# column does not reach ends the item and the fence with it.
fence && (blank || indent >= fence_base) {
    rest = substr(text, (indent < fence_base ? indent : fence_base) + 1)
    if (closes_fence(rest)) fence = 0
    else code_line(FNR, rest)
    next
}

{ fence = 0 }

blank {
    flush()
    in_table = 0
    next
}

# The items whose content column this line does not reach end here, unless it
# goes on with their paragraph.
{
    base = items ? item[items] : 0
    if (indent < base && paragraph != "" && !starts_block(substr(text, indent + 1))) {
        paragraph = paragraph " " substr(text, indent + 1)
        next
    }
    while (items && indent < item[items]) items--
    base = items ? item[items] : 0
}

indent - base >= 4 {
    if (paragraph != "") paragraph = paragraph " " substr(text, indent + 1)
    else code_line(FNR, substr(text, base + 5))
    next
}

{
    text = substr(text, indent + 1)
    if (text !~ /^\|/) in_table = 0
}

text ~ /^(```+|~~~+)/ {
    flush()
    match(text, /^(`+|~+)/)
    fence_mark = substr(text, 1, RLENGTH)
    fence_base = base
    fence = 1
    next
}

text ~ /^#+ / {
    flush()
    heading(FNR, text)
    next
}

text ~ /^\|/ {
    flush()
    if (!in_table) table_of_presets = (text ~ /^\| *preset *\|/)
    in_table = 1
    prose(FNR, text)
    next
}

# A list item: its content starts after the marker and the spaces behind it
# (one, when there are more than four: the rest is then indented code).
text ~ /^([-*+]|[0-9]+[.)])( |$)/ && (paragraph == "" || starts_block(text)) {
    flush()
    match(text, /^([-*+]|[0-9]+[.)])/)
    marker = RLENGTH
    match(substr(text, marker + 1), /^ */)
    gap = (RLENGTH == 0 || RLENGTH > 4 || substr(text, marker + 1) ~ /^ *$/) ? 1 : RLENGTH
    item[++items] = indent + marker + gap
    text = substr(text, marker + gap + 1)
    if (text ~ /^ *$/) next
}

{
    if (paragraph == "") paragraph_line = FNR
    paragraph = paragraph (paragraph == "" ? "" : " ") text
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
