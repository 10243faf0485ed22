#!/usr/bin/env bash
# The Windows builds against the Linux build: the corpus's JPEG, BMP, PNG, WebP and TIFF photos
# converted by each with the same options (the defaults, several sizes, each kernel, WebP, each
# photo option), and every web version and every report compared byte for byte. --sample N takes
# one photo in N; without it, every one.
#
#   scripts/windows/compare-with-linux.sh [--sample N] WORK LINUX_BATCH WINDOWS_BATCH.exe...
set -euo pipefail
sample=1
if [ "${1:-}" = "--sample" ]; then
    sample=$2
    shift 2
fi
work=$(realpath -m "$1")
linux=$(realpath "$2")
shift 2
root=$(realpath "$(dirname "$0")/../..")
corpus=${VARNELIO_CORPUS:-$root/../shared/corpus}
if [ ! -d "$corpus" ]; then
    echo "comparison with Linux: photo corpus absent, nothing compared"
    exit 0
fi
corpus=$(realpath "$corpus")

configurations=(
    "defaults|"
    "sizes|-s 320,640,1280"
    "box|--filter Box" "triangle|--filter Triangle" "hermite|--filter Hermite" "bell|--filter Bell"
    "bspline|--filter B-Spline" "lanczos3|--filter Lanczos3"
    "webp|--format webp" "webp-lossless|--format webp --lossless -q 50"
    "keep-orientation|--keep-orientation" "keep-colours|--keep-colours" "keep-exif|--keep-exif"
    "keep-dates|--keep-dates" "no-hdr|--no-hdr" "shrink-only|--shrink-only -s 2000"
    "max-size|--max-size 20k" "optimize|--optimize" "progressive|--progressive" "fast|--fast"
    "srcset|-s 320,640 --srcset --suffix -petite"
)

rm -rf "$work"
mkdir -p "$work/input" "$work/results"
count=0
while IFS= read -r -d '' file; do
    if [ $((count % sample)) -eq 0 ]; then
        relative=${file#"$corpus"/}
        mkdir -p "$work/input/$(dirname "$relative")"
        ln -s "$file" "$work/input/$relative"
    fi
    count=$((count + 1))
done < <(find "$corpus" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' -o -iname '*.png' \
    -o -iname '*.webp' -o -iname '*.tif' -o -iname '*.tiff' \) -print0 | sort -z)
photos=$(find "$work/input" -type l | wc -l)

# One run: the web versions in results/<program>/<configuration>, its report and status beside.
run() {
    local program=$1 name=$2 configuration=$3
    shift 3
    local into="$work/results/$name/$configuration"
    mkdir -p "$(dirname "$into")"
    local status=0
    # shellcheck disable=SC2086 # the options are several words
    (cd "$work" && "$@" -r -o out $options input >"$into.out" 2>"$into.err") || status=$?
    echo "$status" >"$into.status"
    mv "$work/out" "$into" 2>/dev/null || mkdir -p "$into"
}

failed=0
compared=0
for entry in "${configurations[@]}"; do
    configuration=${entry%%|*}
    options=${entry#*|}
    run linux linux "$configuration" "$linux"
    index=0
    for windows in "$@"; do
        name=windows-$index
        run windows "$name" "$configuration" "$root/scripts/windows/wine-run" "$(realpath "$windows")"
        if ! diff -r "$work/results/linux/$configuration" "$work/results/$name/$configuration" >/dev/null ||
            ! cmp -s "$work/results/linux/$configuration.out" "$work/results/$name/$configuration.out" ||
            ! cmp -s "$work/results/linux/$configuration.status" "$work/results/$name/$configuration.status"; then
            echo "comparison with Linux: $windows differs with ${options:-the defaults} (see $work/results)"
            failed=1
        fi
        compared=$((compared + $(find "$work/results/$name/$configuration" -type f | wc -l)))
        index=$((index + 1))
    done
done
echo "comparison with Linux: $photos photos, ${#configurations[@]} sets of options, $# Windows builds:" \
    "$compared web versions compared byte for byte, $([ $failed -eq 0 ] && echo "all identical" || echo "some differ")"
exit $failed
