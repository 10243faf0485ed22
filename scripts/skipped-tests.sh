#!/usr/bin/env bash
# Says, after a test run, how many tests were skipped and why (each test's own words), and where
# the shared photo corpus was looked for when it is absent, so that "100% tests passed" above is
# not read as everything having run.
#
#   scripts/skipped-tests.sh build
set -euo pipefail

build=$1
log=$build/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0

# A skipped test's reason is what GoogleTest prints between "...: Skipped" and "[  SKIPPED ]".
reasons=$(awk '
    /^[0-9]+\/[0-9]+ Testing: / { reason = ""; inside = 0 }
    /: Skipped$/ { inside = 1; next }
    inside && /^\[  SKIPPED \]/ { inside = 0; next }
    inside { reason = reason == "" ? $0 : reason " " $0; next }
    /^Skip regular expression found in output/ { print (reason == "" ? "(no reason given)" : reason) }
' "$log" | sort | uniq -c | sort -rn)
[ -n "$reasons" ] || exit 0

total=$(awk '{ n += $1 } END { print n }' <<<"$reasons")
echo
echo "$total of these tests were skipped (counted as passed, listed above as not run):"
sed 's/^ *\([0-9]*\) /  \1 skipped: /' <<<"$reasons"

corpus=$(sed -n 's/^VARNELIO_CORPUS_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$corpus" ] && [ ! -d "$corpus" ]; then
    echo "The shared photo corpus is not at $corpus, so the tests that read real photos did not run."
    echo "To run them: cmake -B $build -DVARNELIO_CORPUS_DIR=/path/to/corpus, then make test again."
fi
