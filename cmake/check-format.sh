#!/usr/bin/env bash
# Checks that every tracked C++ source is formatted with the repository's .clang-format.
# Prints the names of the files that are not, and how to format them; exits 1 if there are any.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "format check: clang-format is not installed" >&2
    exit 1
fi
mapfile -t unformatted < <(git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ "${#unformatted[@]}" -gt 0 ]; then
    echo "These files are not formatted with .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Format them with: clang-format -i FILE..." >&2
    exit 1
fi
