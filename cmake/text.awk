# The text functions that the readers of the project's Markdown share, loaded
# before each of them (awk -f cmake/text.awk -f READER): cmake/changelog.awk
# and packaging/readmeKeys.awk.

# TEXT without its leading and trailing blanks.
function trim(text) {
    gsub(/^[ \t]+|[ \t]+$/, "", text)
    return text
}

# TEXT with the characters that XML reserves written as entities.
function xml(text) {
    gsub(/&/, "\\&amp;", text)
    gsub(/</, "\\&lt;", text)
    gsub(/>/, "\\&gt;", text)
    return text
}

# The words of TEXT in lines of at most WIDTH columns, the first line starting
# with FIRST, the others with REST, the hanging indent. FIRST is no shorter
# than REST; one that reaches past the indent (a long key) is followed by a
# space, as a word is. Words are not broken: a longer one overflows its line.
function wrap(text, first, rest, width,    words, count, i, line, out) {
    count = split(text, words, " ")
    line = first
    out = ""
    for (i = 1; i <= count; i++) {
        if (length(line) > length(rest) && length(line) + 1 + length(words[i]) > width) {
            out = out line "\n"
            line = rest
        }
        line = line (length(line) > length(rest) ? " " : "") words[i]
    }
    return out line
}
