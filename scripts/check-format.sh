#!/usr/bin/env bash
# Fails, listing them, when a tracked C++ file differs from what .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
    echo "clang-format would change these files (run: git ls-files '*.cpp' '*.h' | xargs clang-format -i):"
    echo "$unformatted"
    exit 1
fi
