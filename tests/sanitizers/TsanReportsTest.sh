#!/usr/bin/env bash
# How scripts/tsan.sh reads ThreadSanitizer reports (scripts/tsan-reports.awk), on reports written for
# the purpose (tests/data/tsan/reports.txt): an entry of tests/sanitizers/tsan.supp suppresses a race
# only when both accesses' top frames lie in Qt or the C and C++ libraries. An access made by a Qt or
# C++ header's code compiled into our program, or one whose stack was not restored, keeps the race ours,
# and so does a race that Qt made itself but under a call of ours from another thread (postEvent from
# our polling thread), which no entry names.
#
#   tests/sanitizers/TsanReportsTest.sh <source folder>
set -u
top=${1:-$(dirname "$0")/../..}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
read -r ours foreign suppressed < <(awk -v program=test_ui -v classes="$work/classes" -v matched="$work/suppressed" \
    -v suppressions="$top/tests/sanitizers/tsan.supp" -f "$top/scripts/tsan-reports.awk" "$top/tests/data/tsan/reports.txt")
failures=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAILED: $1: expected [$3], got [$2]"
        failures=$((failures + 1))
    fi
}
expect "reports of ours" "$ours" 3
expect "reports wholly inside the libraries" "$foreign" 0
expect "suppressed reports" "$suppressed" 1
expect "the races of ours, by their accesses" "$(cut -f2,3 "$work/classes" 2>/dev/null | sort | tr '\t\n' '|;')" \
    "(no stack)|CDlgMainHome::PostToViews(int) CDlgMainHome.cpp;CDlgMainHome::PostToViews(int) CDlgMainHome.cpp|CDlgMainHome::~CDlgMainHome() CDlgMainHome.cpp;CDlgMainHome::PostToViews(int) CDlgMainHome.cpp|HomeTest_PollingShowsReadings_Test::TestBody() HomeTest.cpp;"
expect "what each entry suppressed" "$(sort "$work/suppressed" 2>/dev/null | tr '\t\n' '|;')" \
    "thread:Thread (pooled)|QImage::copy(QRect const&) const|QPainter::drawImage(QRectF const&, QImage const&, QRectF const&, QFlags<Qt::ImageConversionFlag>)|test_ui;"
[ "$failures" -eq 0 ] && echo "PASSED"
[ "$failures" -eq 0 ]
