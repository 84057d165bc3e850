#!/bin/sh
# Fails when a C or C++ source of the repository is laid out otherwise than .clang-format says, naming each
# file that differs; `clang-format -i FILE` lays one out. The files are git's list (tracked, plus new files
# git does not ignore), so build folders and scratch files never count. Skipped (status 77, which CTest
# reports as skipped) where clang-format is not installed or the tree is not a git checkout. Versions of
# clang-format lay out some constructs differently: the check means the one scripts/install-deps.sh
# installs.
#
# Left out, each because a test compares its bytes with what our own tool writes:
#   othello/engine/generated/               the Othello tools' tables (cut plans, opening lines, names)
#   platform/graphics/standard_images.cpp   the common controls' pictures, from make-ceravik-art
#
# usage: check_format.sh ROOT [CLANG_FORMAT]
set -u
root=$1
clang_format=${2:-clang-format}

if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "clang-format not found: the format check is skipped"
    exit 77
fi
cd "$root" || exit 1
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "$root is not a git checkout: the format check is skipped"
    exit 77
fi

# 1. The sources: git's list, less the files our tools write and files deleted but not yet committed.
list=$(mktemp) || exit 1
trap 'rm -f "$list"' EXIT
git ls-files --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' \
    ':(exclude)othello/engine/generated/*' ':(exclude)platform/graphics/standard_images.cpp' |
    while IFS= read -r file; do
        if [ -f "$file" ]; then printf '%s\n' "$file"; fi
    done >"$list"
if [ ! -s "$list" ]; then
    echo "no C or C++ sources found under $root"
    exit 1
fi

# 2. clang-format in dry-run mode over batches of files, a few batches at a time: it reports each change as
#    "FILE:LINE:COL: error: code should be clang-formatted", and each batch prints the names of its files
#    that differ (a few short lines, written at once). A batch whose output names no file but is not empty
#    (a broken .clang-format, say) shows that output and prints "!", which fails the check.
batch='out=$("$0" --dry-run --Werror "$@" 2>&1)
names=$(printf "%s\n" "$out" | sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p")
if [ -n "$names" ]; then printf "%s\n" "$names" | sort -u; elif [ -n "$out" ]; then printf "%s\n" "$out" >&2; echo "!"; fi'
found=$(tr '\n' '\0' <"$list" | xargs -0 -n 40 -P 4 sh -c "$batch" "$clang_format")
if printf '%s\n' "$found" | grep -qx '!'; then
    echo "clang-format failed ($("$clang_format" --version))"
    exit 1
fi
differ=$(printf '%s\n' "$found" | sed '/^$/d' | sort -u)
total=$(wc -l <"$list")
if [ -n "$differ" ]; then
    count=$(printf '%s\n' "$differ" | wc -l)
    echo "$count of $total sources differ from .clang-format ($("$clang_format" --version));"
    echo "lay each out with clang-format -i FILE:"
    printf '%s\n' "$differ" | sed 's/^/  /'
    exit 1
fi
echo "$total sources laid out as .clang-format says"
