#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (preset "tsan", build/tsan) and runs every test program as one
# process, all its tests in turn, so that threads one test leaves behind meet the next test (ctest
# starts one process per test and would miss them). Reports are counted per program; a report is ours
# when a frame of our own sources (src/, tests/, tools/) is in the stack of either of its two accesses,
# whoever made the access itself; one whose access stacks lie wholly inside Qt or the C and C++
# libraries is not (their locks are not instrumented). The reports that are ours are listed by class:
# the two accesses, each by its first frame of our code (else its top frame), with how often the class
# came. A race that Qt made wholly itself (the top frames of both accesses lie outside our sources)
# in a way tests/sanitizers/tsan.supp names is Qt's own locking, which ThreadSanitizer cannot see: it
# is counted apart as suppressed, never as ours, and each entry is listed with how often it matched.
# Exits non-zero when any report is ours.
#
#   scripts/tsan.sh                 # build, then run every program
#   scripts/tsan.sh test_transport  # build and run only the programs named
#   TSAN_JOBS=2 scripts/tsan.sh     # build jobs (default: the number of processors)
set -uo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=build/tsan
logs=$build/tsan-reports
suppressions=$top/tests/sanitizers/tsan.supp

programs=("$@")
targets=()
for program in "${programs[@]}"; do
    targets+=(--target "$program")
done
cmake --preset tsan >/dev/null || exit 1
cmake --build "$build" -j "${TSAN_JOBS:-$(nproc)}" "${targets[@]}" || exit 1

if [ ${#programs[@]} -eq 0 ]; then
    mapfile -t programs < <(find "$build/tests" -type f -executable \( -name 'test_*' -o -name 'fuzz_*_replay' \) \
        -printf '%f\n' | sort)
fi

rm -rf "$logs"
mkdir -p "$logs"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export VELMORA_TEST_DATA=$top/tests/data

ours_total=0
foreign_total=0
suppressed_total=0
failed=()
classes=$logs/classes
matched=$logs/suppressed
for program in "${programs[@]}"; do
    path=$(find "$build/tests" -type f -name "$program" | head -n 1)
    if [ -z "$path" ]; then
        echo "$program: not built" >&2
        failed+=("$program")
        continue
    fi
    args=()
    case $program in
    fuzz_*_replay)
        # The corpus folder of the target, as its CTest entry passes it.
        target=${program%_replay}
        corpus=$(sed -n "s/^velmora_fuzz_target($target .* CORPUS \([a-z_0-9]*\)).*/\1/p" tests/fuzz/CMakeLists.txt)
        args=("$top/tests/data/fuzz/${corpus:-$target}")
        ;;
    esac
    log=$logs/$program
    # Qt's painting hands large pictures to its pool threads through locks ThreadSanitizer cannot see,
    # so every pixel of such a picture is a race. By default each racy address is looked up in a list
    # of every racy address met so far, which makes a long test program quadratic and stalls it for
    # hours; reports stay one per pair of stacks without that look-up. The program keeps its own exit
    # status (exitcode=0: a report would otherwise replace it by 66 and hide a failed test); the
    # reports are counted from their files.
    TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 suppress_equal_addresses=0 exitcode=0 log_path=$log ${TSAN_OPTIONS:-}" \
        "$path" "${args[@]}" >"$logs/$program.out" 2>&1
    status=$?
    ours=0
    foreign=0
    suppressed=0
    # One report file per process (log_path.<pid>); reports are separated by "==================".
    for file in "$log".*; do
        [ -e "$file" ] || continue
        read -r o f m < <(awk -v program="$program" -v classes="$classes" -v matched="$matched" \
            -v suppressions="$suppressions" '
            # The entries of the suppression file: "below:Function" (Qt made the access directly under
            # that function of ours: the first frame of ours in the access stack is that function) or
            # "thread:Name" (the access was made on a thread of that name, with no frame of ours).
            BEGIN {
                while ((getline entry < suppressions) > 0) {
                    if (entry ~ /^(below|thread):./) entries[++entry_count] = entry
                }
            }
            function suppressed_by(    e, i, kind_, name) {
                if (n != 2 || top_ours[1] || top_ours[2]) return ""
                for (e = 1; e <= entry_count; e++) {
                    kind_ = substr(entries[e], 1, index(entries[e], ":") - 1)
                    name = substr(entries[e], index(entries[e], ":") + 1)
                    for (i = 1; i <= 2; i++) {
                        if (kind_ == "below" && own[i] != "" && index(own[i], name "(") == 1) return entries[e]
                        if (kind_ == "thread" && own[i] == "" && thread_name[by[i]] == name) return entries[e]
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
            # "#3 Class::Method(int) /path/to/File.cpp:12:5 (module+0x1)" -> "Class::Method(int) File.cpp"
            function frame(line,    text, file) {
                text = line
                sub(/^ +#[0-9]+ /, "", text)
                sub(/ \([^()]*\)$/, "", text)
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
                delete top_ours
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
                    top_ours[n] = 0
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
                    top_ours[n] = ours($0)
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
                entry = mine ? suppressed_by() : ""
                if (entry != "") {
                    m++
                    print entry "\t" program >> matched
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
            END { print o + 0, f + 0, m + 0 }' "$file")
        ours=$((ours + o))
        foreign=$((foreign + f))
        suppressed=$((suppressed + m))
    done
    ours_total=$((ours_total + ours))
    foreign_total=$((foreign_total + foreign))
    suppressed_total=$((suppressed_total + suppressed))
    printf '%-36s exit %3d   reports with our code %4d   inside Qt or the C++ library only %4d   suppressed %4d\n' \
        "$program" "$status" "$ours" "$foreign" "$suppressed"
    if [ "$status" -ne 0 ]; then
        failed+=("$program")
    fi
done

if [ -s "$classes" ]; then
    echo "Classes of the reports with our code in an access stack (count, kind: one access | the other [programs]):"
    awk -F'\t' '
        { key = $1 ": " $2 " | " $3; count[key]++; if (index(seen[key], " " $4 " ") == 0) seen[key] = seen[key] " " $4 " " }
        END { for (key in count) printf "%6d  %s [%s]\n", count[key], key, seen[key] }' "$classes" | sort -k1,1nr
fi
if [ -s "$matched" ]; then
    echo "Reports that Qt made wholly itself, suppressed by an entry of $suppressions (count, entry [programs]):"
    awk -F'\t' '
        { count[$1]++; if (index(seen[$1], " " $2 " ") == 0) seen[$1] = seen[$1] " " $2 " " }
        END { for (entry in count) printf "%6d  %s [%s]\n", count[entry], entry, seen[entry] }' "$matched" | sort -k1,1nr
fi
echo "ThreadSanitizer: $ours_total reports with our code in an access stack, $foreign_total wholly inside Qt" \
    "or the C and C++ libraries, $suppressed_total suppressed as Qt's own (reports in $logs)"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Programs that failed: ${failed[*]}" >&2
fi
[ "$ours_total" -eq 0 ] && [ ${#failed[@]} -eq 0 ]
