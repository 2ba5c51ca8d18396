# Prints the rows of README.md's key table (the table of the "## Keys"
# section) as manual page paragraphs (awk -v format=man), as AppStream list
# items (awk -v format=xml) or as plain text lines for the README.txt of the
# Windows downloads (awk -v format=txt).

function trim(text) {
    gsub(/^[ \t]+|[ \t]+$/, "", text)
    return text
}

function roff(text) {
    gsub(/\\/, "\\e", text)
    if (text ~ /^[.']/)
        text = "\\&" text
    return text
}

function xml(text) {
    gsub(/&/, "\\&amp;", text)
    gsub(/</, "\\&lt;", text)
    gsub(/>/, "\\&gt;", text)
    return text
}

# Plain text: the key in a column of its own, the description wrapped
# under a hanging indent so that no line is longer than textWidth.
function text(key, does,    words, count, i, line, out) {
    count = split(does, words, " ")
    line = sprintf("  %-*s", textIndent - 2, key)
    out = ""
    for (i = 1; i <= count; i++) {
        if (length(line) > textIndent && length(line) + 1 + length(words[i]) > textWidth) {
            out = out line "\n"
            line = sprintf("%*s", textIndent, "")
        }
        line = line (length(line) > textIndent ? " " : "") words[i]
    }
    return out line
}

BEGIN {
    textIndent = 10
    textWidth = 76
}

/^## / {
    inKeys = ($0 == "## Keys")
    next
}

# Rows start with "| "; the separator row starts with "|-".
inKeys && /^\| / {
    split($0, cells, "|")
    key = trim(cells[2])
    does = trim(cells[3])
    if (key == "Key")
        next
    rows++
    if (format == "man")
        printf ".TP\n.B %s\n%s\n", roff(key), roff(does)
    else if (format == "txt")
        print text(key, does)
    else
        printf "      <li>%s: %s</li>\n", xml(key), xml(does)
}

END {
    exit rows > 0 ? 0 : 1
}
