# Reads CHANGELOG.md, the one list of each release's changes, and writes what
# is made from it, with the text functions of cmake/text.awk
# (awk -v format=FORMAT -f cmake/text.awk -f cmake/changelog.awk CHANGELOG.md):
#
#   format=release    "VERSION DATE" of the newest release (CMakeLists.txt
#                     checks VERSION against project() and takes the date)
#   format=debian     the Debian changelog; also -v package=NAME,
#                     suffix=+debNN (or empty), distribution=NAME and
#                     maintainer="Name <address>"
#   format=appstream  the <release> elements of the AppStream metadata
#   format=notes      the notes of one release, -v version=VERSION, in
#                     Markdown: a title, the date and the entry as written
#
# The file is a title line, a few lines about it, then one entry per release,
# newest first: a heading "## VERSION - YYYY-MM-DD", then paragraphs and
# lists of "- " items (continuation lines indented), separated by blank
# lines; `code` is the one inline markup. Anything else that Markdown would
# read as markup is refused, so that every format can render what is there.

# Says what is wrong, with the line when one is being read, and stops.
function fail(message) {
    print (FILENAME == "" ? "" : FILENAME ":") (reading ? NR ": " : " ") message > "/dev/stderr"
    failed = 1
    exit 1
}

# Ends the block being read (a paragraph or a list item), if any.
function end_block() {
    open_block = ""
}

function add_text(type, text) {
    if (open_block == type && type != "item-start") {
        block_text[entries, blocks[entries]] = block_text[entries, blocks[entries]] " " text
        return
    }
    blocks[entries]++
    block_type[entries, blocks[entries]] = (type == "item-start" ? "item" : type)
    block_text[entries, blocks[entries]] = text
    open_block = (type == "item-start" ? "item" : type)
}

# Plain text: the code marks dropped.
function plain(text) {
    gsub(/`/, "", text)
    return text
}

# XML: TEXT escaped (xml), its code marks turned into <code> elements.
function xml_code(text,    out, code) {
    text = xml(text)
    out = ""
    code = 0
    while (match(text, /`/)) {
        out = out substr(text, 1, RSTART - 1) (code ? "</code>" : "<code>")
        code = !code
        text = substr(text, RSTART + 1)
    }
    return out text
}

# The date YYYY-MM-DD at midnight UTC as RFC 2822 writes it, the weekday by
# Sakamoto's method.
function rfc2822(date,    y, m, d, weekday) {
    y = substr(date, 1, 4) + 0
    m = substr(date, 6, 2) + 0
    d = substr(date, 9, 2) + 0
    weekday = y - (m < 3)
    weekday = (weekday + int(weekday / 4) - int(weekday / 100) + int(weekday / 400) + month_offset[m] + d) % 7
    return day_name[weekday] ", " sprintf("%02d", d) " " month_name[m] " " y " 00:00:00 +0000"
}

function debian(    e, b, sep) {
    for (e = 1; e <= entries; e++) {
        if (e > 1)
            print ""
        printf "%s (%s%s) %s; urgency=medium\n\n", package, entry_version[e], suffix, distribution
        for (b = 1; b <= blocks[e]; b++) {
            sep = (b > 1 && !(block_type[e, b] == "item" && block_type[e, b - 1] == "item"))
            if (sep)
                print ""
            if (block_type[e, b] == "item")
                print wrap(plain(block_text[e, b]), "  * ", "    ", width)
            else
                print wrap(plain(block_text[e, b]), "  ", "  ", width)
        }
        printf "\n -- %s  %s\n", maintainer, rfc2822(entry_date[e])
    }
}

function appstream(    e, b) {
    for (e = 1; e <= entries; e++) {
        printf "    <release version=\"%s\" date=\"%s\">\n      <description>\n", entry_version[e], entry_date[e]
        for (b = 1; b <= blocks[e]; b++) {
            if (block_type[e, b] == "item") {
                if (b == 1 || block_type[e, b - 1] != "item")
                    print "        <ul>"
                print "          <li>" xml_code(block_text[e, b]) "</li>"
                if (b == blocks[e] || block_type[e, b + 1] != "item")
                    print "        </ul>"
            } else {
                print "        <p>" xml_code(block_text[e, b]) "</p>"
            }
        }
        print "      </description>\n    </release>"
    }
}

function notes(    e, text) {
    for (e = 1; e <= entries; e++) {
        if (entry_version[e] != version)
            continue
        text = entry_lines[e]
        sub(/^\n+/, "", text)
        sub(/\n+$/, "", text)
        printf "# Varno %s\n\nReleased on %s.\n\n%s\n", version, entry_date[e], text
        return 1
    }
    return 0
}

BEGIN {
    width = 78
    split("0 3 2 5 0 3 5 1 4 6 2 4", month_offset, " ")
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", month_name, " ")
    split("Sun Mon Tue Wed Thu Fri Sat", day_list, " ")
    for (i = 1; i <= 7; i++)
        day_name[i - 1] = day_list[i]
    if (format !~ /^(release|debian|appstream|notes)$/)
        fail("no format " format " (release, debian, appstream or notes)")
    if (format == "debian" && (package == "" || distribution == "" || maintainer == ""))
        fail("the Debian changelog needs package, distribution and maintainer")
    if (format == "notes" && version == "")
        fail("the notes need a version")
}

{
    reading = 1
}

/^## / {
    if (!match($0, /^## [0-9]+(\.[0-9]+)* - [0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]$/))
        fail("a release heading is \"## VERSION - YYYY-MM-DD\", not \"" $0 "\"")
    if (entries > 0 && blocks[entries] == 0)
        fail("the entry of " entry_version[entries] " is empty")
    entries++
    entry_version[entries] = $2
    entry_date[entries] = $4
    if (entry_version[entries] in seen)
        fail("a second entry for " entry_version[entries])
    seen[entry_version[entries]] = 1
    if (entries > 1 && entry_date[entries] > entry_date[entries - 1])
        fail("the entry of " entry_version[entries] " is newer than the one above it: newest first")
    end_block()
    next
}

# The title and the lines before the first entry are about the file.
entries == 0 {
    next
}

{
    entry_lines[entries] = entry_lines[entries] $0 "\n"
}

/^[ \t]*$/ {
    end_block()
    next
}

/^#|^[ \t]*([*+>|]|[0-9]+[.)])[ \t]|^[ \t]*```|^    [^ ]/ && !(open_block == "item" && /^    /) {
    fail("only paragraphs, \"- \" lists and `code` are read here, not \"" $0 "\"")
}

/^- / {
    add_text("item-start", trim(substr($0, 3)))
    next
}

# A line indented under an item continues it; any other line continues the
# paragraph, or starts one.
/^[ \t]/ && open_block == "item" {
    add_text("item", trim($0))
    next
}

{
    if (open_block == "item")
        fail("a line after an item continues it indented, or a blank line ends the list")
    add_text("paragraph", trim($0))
}

END {
    if (failed)
        exit 1
    reading = 0
    if (entries == 0)
        fail("no release entry (\"## VERSION - YYYY-MM-DD\")")
    if (blocks[entries] == 0)
        fail("the entry of " entry_version[entries] " is empty")
    for (e = 1; e <= entries; e++)
        for (b = 1; b <= blocks[e]; b++)
            if (gsub(/`/, "`", block_text[e, b]) % 2)
                fail("an unpaired ` in the entry of " entry_version[e])
    if (format == "release")
        print entry_version[1], entry_date[1]
    else if (format == "debian")
        debian()
    else if (format == "appstream")
        appstream()
    else if (!notes())
        fail("no entry for version " version)
}
