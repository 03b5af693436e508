#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (preset "tsan", build/tsan) and runs every test program as one
# process, all its tests in turn, so that threads one test leaves behind meet the next test (ctest
# starts one process per test and would miss them). Reports are counted per program; a report with a
# frame of our own sources (src/, tests/, tools/) is ours, one wholly inside Qt or the C++ library is
# not (their locks are not instrumented): neither is a race whose two accesses a system library made
# itself, even on a thread or an allocation of ours. Exits non-zero when any report is ours.
#
#   scripts/tsan.sh                 # build, then run every program
#   scripts/tsan.sh test_transport  # build and run only the programs named
#   TSAN_JOBS=2 scripts/tsan.sh     # build jobs (default: the number of processors)
set -uo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=build/tsan
logs=$build/tsan-reports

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
failed=()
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
    # One report file per process (log_path.<pid>); reports are separated by "==================".
    for file in "$log".*; do
        [ -e "$file" ] || continue
        read -r o f < <(awk -v top="$top" '
            function ours(line) {
                return index(line, top "/src/") || index(line, top "/tests/") || index(line, top "/tools/") ||
                    line ~ / \.\.\/\.\.\/(src|tests|tools)\//
            }
            /^WARNING: ThreadSanitizer:/ { inside = 1; mine = 0; accesses = 0; bySystem = 0; next }
            # The two accesses of a race; the other blocks (where the memory came from, where the
            # threads were made, the mutexes) only say how the threads met.
            inside && /^  [A-Z]/ {
                access = $0 ~ /^  (Previous )?(Atomic )?([Rr]ead|[Ww]rite) of size/
                first = access
                accesses += access
                next
            }
            # An access whose stack is lost says nothing about who made it.
            inside && first && /failed to restore the stack/ { accesses--; first = 0 }
            inside && /^ +#[0-9]+ / {
                if (first && $0 !~ /libtsan\.so|\/libsanitizer\//) {
                    # The access itself was made by a system library (Qt, the C++ library): one that
                    # ThreadSanitizer sees only through its allocator and copies, never its locks.
                    if ($0 ~ /\(lib[^ ()]*\.so[^ ()]*\+0x[0-9a-f]+\)$/) bySystem++
                    first = 0
                }
                if (ours($0)) mine = 1
            }
            /^==================$/ && inside {
                if (mine && !(accesses > 0 && bySystem == accesses)) o++; else f++
                inside = 0
            }
            END { print o + 0, f + 0 }' "$file")
        ours=$((ours + o))
        foreign=$((foreign + f))
    done
    ours_total=$((ours_total + ours))
    foreign_total=$((foreign_total + foreign))
    printf '%-36s exit %3d   reports with our code %4d   inside Qt or the C++ library only %4d\n' \
        "$program" "$status" "$ours" "$foreign"
    if [ "$status" -ne 0 ]; then
        failed+=("$program")
    fi
done

echo "ThreadSanitizer: $ours_total reports with our code in a stack, $foreign_total wholly inside Qt or" \
    "the C++ library (reports in $logs)"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Programs that failed: ${failed[*]}" >&2
fi
[ "$ours_total" -eq 0 ] && [ ${#failed[@]} -eq 0 ]
