#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (preset "tsan", build/tsan) and runs every test program as one
# process, all its tests in turn, so that threads one test leaves behind meet the next test (ctest
# starts one process per test and would miss them). Reports are counted per program; a report is ours
# when a frame of our own sources (src/, tests/, tools/) is in the stack of either of its two accesses,
# whoever made the access itself; one whose access stacks lie wholly inside Qt or the C and C++
# libraries is not (their locks are not instrumented). The reports that are ours are listed by class:
# the two accesses, each by its first frame of our code (else its top frame), with how often the class
# came. A race that Qt made wholly itself (the top frames of both accesses lie in Qt or the C and C++
# libraries: not in our sources, nor in a header's code compiled into our programs, nor in a stack that
# was not restored) in a way tests/sanitizers/tsan.supp names is Qt's own locking, which
# ThreadSanitizer cannot see: it is counted apart as suppressed, never as ours, and each entry is
# listed with how often it matched and the top frames of the races it suppressed. The reports are read
# by scripts/tsan-reports.awk (tests/sanitizers/TsanReportsTest.sh shows how).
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
            -v suppressions="$suppressions" -f "$top/scripts/tsan-reports.awk" "$file")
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
    echo "Reports that Qt made wholly itself, suppressed by an entry of $suppressions (count, entry [programs]," \
        "then what it suppressed: count, the top frames of the two accesses):"
    awk -F'\t' '
        {
            count[$1]++
            if (index(seen[$1], " " $4 " ") == 0) seen[$1] = seen[$1] " " $4 " "
            pair = $1 "\t" $2 " | " $3
            if (!(pair in pairs)) order[$1] = order[$1] SUBSEP pair
            pairs[pair]++
        }
        END {
            for (entry in count) {
                printf "%6d  %s [%s]\n", count[entry], entry, seen[entry]
                k = split(substr(order[entry], 2), list, SUBSEP)
                for (i = 1; i <= k; i++) printf "        %6d  %s\n", pairs[list[i]], substr(list[i], index(list[i], "\t") + 1)
            }
        }' "$matched"
fi
echo "ThreadSanitizer: $ours_total reports with our code in an access stack, $foreign_total wholly inside Qt" \
    "or the C and C++ libraries, $suppressed_total suppressed as Qt's own (reports in $logs)"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Programs that failed: ${failed[*]}" >&2
fi
[ "$ours_total" -eq 0 ] && [ ${#failed[@]} -eq 0 ]
