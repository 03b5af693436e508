# Reads the ThreadSanitizer reports of one process (scripts/tsan.sh runs it on each report file) and
# prints three counts: the reports that are ours, those wholly inside Qt or the C and C++ libraries,
# and those suppressed as Qt's own by an entry of the suppression file. Variables:
#   program       the test program's name, written beside each class and suppression
#   classes       file that gets a line per report of ours: kind, one access, the other, program
#   matched       file that gets a line per suppressed report: entry, one access, the other, program
#   suppressions  the suppression file (tests/sanitizers/tsan.supp)
# The entries of the suppression file: "thread:Name" (one access was made on a thread of that
# name, with no frame of ours in its stack).
BEGIN {
    while ((getline entry < suppressions) > 0) {
        if (entry ~ /^thread:./) entries[++entry_count] = entry
    }
}
# An entry applies only when the top frames of both accesses lie in Qt or the C and C++ libraries
# (top_outside): an access made by code compiled into our program (a Qt or C++ header's inline
# function included) or one whose stack ThreadSanitizer could not restore keeps the race ours.
function suppressed_by(    e, i, name) {
    if (n != 2 || !top_outside[1] || !top_outside[2]) return ""
    for (e = 1; e <= entry_count; e++) {
        name = substr(entries[e], index(entries[e], ":") + 1)
        for (i = 1; i <= 2; i++) {
            if (own[i] == "" && thread_name[by[i]] == name) return entries[e]
        }
    }
    return ""
}
# A frame of our sources: its file lies in a src/, tests/ or tools/ folder. The folder may be
# that of another checkout of ours, since the compiler cache shares objects between them;
# the system headers and the sources of the sanitizer itself are not ours.
function ours(line,    path) {
    path = line
    sub(/ \([^()]*\)$/, "", path)
    sub(/^.* /, "", path)
    if (path ~ /^\/usr\// || index(path, "/libsanitizer/")) return 0
    return path ~ /(^|\/)(src|tests|tools)\//
}
# A frame of a shared library outside our sources: Qt's, or the C and C++ libraries'. A frame of our
# program's own module is ours even when its source is a system header.
function in_library(line,    module) {
    if (ours(line) || !match(line, /\([^()]*\+0x[0-9a-f]+\)$/)) return 0
    module = substr(line, RSTART + 1, RLENGTH - 2)
    sub(/\+0x[0-9a-f]+$/, "", module)
    return module ~ /\.so(\.[0-9]+)*$/
}
# "#3 Class::Method(int) /path/to/File.cpp:12:5 (module+0x1)" -> "Class::Method(int) File.cpp"
function frame(line,    text, file) {
    text = line
    sub(/^ +#[0-9]+ /, "", text)
    sub(/ \([^()]*\)$/, "", text)
    sub(/ <null>$/, "", text)
    if (match(text, / [^ ]*\/[^ ]*$/)) {
        file = substr(text, RSTART + 1)
        text = substr(text, 1, RSTART - 1)
        sub(/:[0-9]+(:[0-9]+)?$/, "", file)
        sub(/^.*\//, "", file)
        text = text " " file
    }
    return text
}
/^WARNING: ThreadSanitizer:/ {
    inside = 1; mine = 0; anywhere = ""; access = 0; n = 0; kind = $0
    delete thread_name
    delete top_
    delete top_outside
    delete own
    delete by
    next
}
# The name of a thread, quoted in its line "  Thread T1 [name] (tid=12, running) created by ..."
inside && /^  Thread T[0-9]+ \047/ {
    name = $0
    sub(/^  Thread /, "", name)
    id = substr(name, 1, index(name, " ") - 1)
    sub(/^[^\047]*\047/, "", name)
    sub(/\047.*$/, "", name)
    thread_name[id] = name
}
# The two accesses of a race; the other blocks (where the memory came from, where the
# threads were made, the mutexes) only say how the threads met.
inside && /^  [A-Z]/ {
    access = $0 ~ /^  (Previous )?([Aa]tomic )?([Rr]ead|[Ww]rite) of size/
    if (access) {
        n++
        top_[n] = ""
        top_outside[n] = 0
        own[n] = ""
        # "... by thread T3:", "... by thread T3 (mutexes: ...):", "... by main thread:"
        by[n] = match($0, / by thread T[0-9]+/) ? substr($0, RSTART + 11, RLENGTH - 11) : "main"
    }
    next
}
# A report of another kind (a lock order, a call unsafe in a signal handler) has no
# accesses: it is ours when our code is in any of its stacks.
inside && !access && /^ +#[0-9]+ / && anywhere == "" && ours($0) { anywhere = frame($0) }
inside && access && /^ +#[0-9]+ / && $0 !~ /libtsan\.so|\/libsanitizer\// {
    if (top_[n] == "") {
        top_[n] = frame($0)
        top_outside[n] = in_library($0)
    }
    if (ours($0)) {
        mine = 1
        if (own[n] == "") own[n] = frame($0)
    }
}
/^==================$/ && inside {
    if (n == 0 && anywhere != "") {
        mine = 1
        own[1] = anywhere
        own[2] = ""
        top_[2] = ""
    }
    for (i = 1; i <= n; i++) {
        if (top_[i] == "") top_[i] = "(no stack)"
    }
    entry = mine ? suppressed_by() : ""
    if (entry != "") {
        m++
        a = top_[1]
        b = top_[2]
        if (b < a) { t = a; a = b; b = t }
        print entry "\t" a "\t" b "\t" program >> matched
    } else if (mine) {
        o++
        a = own[1] != "" ? own[1] : top_[1]
        b = own[2] != "" ? own[2] : top_[2]
        if (b < a) { t = a; a = b; b = t }
        sub(/^WARNING: ThreadSanitizer: /, "", kind)
        sub(/ \(pid=[0-9]+\)$/, "", kind)
        print kind "\t" a "\t" b "\t" program >> classes
    } else f++
    inside = 0
}
END { print o + 0, f + 0, m + 0 }
