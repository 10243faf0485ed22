#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given number of seconds each.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS
# New inputs go to BUILD_DIR/corpus-<target> (not kept); crashes to BUILD_DIR/crash-<target>-*.
# The project's seeds come first, then the shared photo corpus when it is there (read only).
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
shared="$root/../shared/corpus"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
status=0
# Every target the fuzz build made (fuzz/CMakeLists.txt lists them).
for binary in "$build"/fuzz/fuzz_*; do
    target=${binary##*/fuzz_}
    [ -x "$binary" ] && [ "$target" != seeds ] || continue
    work="$build/corpus-$target"
    mkdir -p "$work"
    extra=()
    case $target in
        bmp) [ -d "$shared/bmp" ] && extra+=("$shared/bmp") ;;
        jpeg) [ -d "$shared/jpeg" ] && extra+=("$shared/jpeg") ;;
        export) [ -d "$shared/bmp" ] && extra+=("$shared/bmp"); [ -d "$shared/jpeg" ] && extra+=("$shared/jpeg") ;;
        ultrahdr) [ -d "$shared/gainmap" ] && extra+=("$shared/gainmap") ;;
        # Every row of the batch's table: the photos of every folder.
        photo-formats) [ -d "$shared" ] && extra+=("$shared") ;;
    esac
    echo "== fuzz_$target for ${seconds}s"
    if ! "$build/fuzz/fuzz_$target" "$work" "$root/fuzz/corpus/$target" "${extra[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/crash-$target-" 2>"$build/fuzz-$target.log"; then
        status=1
        echo "fuzz_$target found a problem: see $build/fuzz-$target.log"
    fi
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/fuzz-$target.log" || true
done
exit $status
