# Prints the rows of README.md's key table (the table of the "## Keys"
# section) as manual page paragraphs (awk -v format=man), as AppStream list
# items (awk -v format=xml) or as plain text lines for the README.txt of the
# Windows downloads (awk -v format=txt). It is run with the text functions of
# cmake/text.awk (awk -f cmake/text.awk -f packaging/readmeKeys.awk).

function roff(text) {
    gsub(/\\/, "\\e", text)
    if (text ~ /^[.']/)
        text = "\\&" text
    return text
}

# Plain text: the key in a column of its own, the description wrapped
# under a hanging indent so that no line is longer than textWidth.
BEGIN {
    keyWidth = 8
    textIndent = sprintf("%*s", keyWidth + 2, "")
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
        print wrap(does, sprintf("  %-*s", keyWidth, key), textIndent, textWidth)
    else
        printf "      <li>%s: %s</li>\n", xml(key), xml(does)
}

END {
    exit rows > 0 ? 0 : 1
}
