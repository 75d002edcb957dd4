#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the project's
# .clang-format; prints each file that differs and the command that fixes them.
# Usage: CheckFormat.sh <source folder> <clang-format program>
set -euo pipefail
cd "$1"
format=$2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.inl' '*.cpp' '*.cc' '*.c')
else
    # A copy of the tree without its history.
    mapfile -t files < <(find engine data tools bench fuzz -name '*.h' -o -name '*.hpp' -o -name '*.inl' \
        -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' 2>/dev/null | sort)
fi
# --dry-run -Werror reports each differing place as "file:line:column: error: code should be
# clang-formatted"; several files per run keep the check to a few seconds.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P 4 "$format" --style=file --dry-run -Werror 2>&1 || true)
mapfile -t differing < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" \
    | cut -d: -f1 | sort -u)
if [ ${#differing[@]} -gt 0 ] || grep -q 'error' <<<"$report"; then
    grep -E 'error' <<<"$report" | grep -vE 'code should be clang-formatted' || true
    printf '%s: differs from clang-format\n' "${differing[@]}"
    echo "${#differing[@]} of ${#files[@]} files differ; fix them with: $format -i ${differing[*]}"
    exit 1
fi
echo "${#files[@]} files match clang-format"
