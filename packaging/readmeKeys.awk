# Prints the rows of README.md's key table (the table of the "## Keys"
# section) as manual page paragraphs (awk -v format=man) or as AppStream
# list items (awk -v format=xml).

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
    else
        printf "      <li>%s: %s</li>\n", xml(key), xml(does)
}

END {
    exit rows > 0 ? 0 : 1
}
