#!/bin/sh
# Follows docs/adding_a_unit_type.md end to end on a copy of this tree, as a reader would: the guide's own
# list entry, type block, build list, saved order and art (taken from the guide's text, so that what is
# tried is what the guide says), its rebuild, its data check and its tests, and the new type produced in a
# headless game. Nothing but the guide's additions is changed in the copy, so a test that would need
# editing for a new type fails here.
#
#   sh scripts/try-type-guide.sh [--quick] [FOLDER]
#
# FOLDER (default build-type-guide) receives the copy and its build; it is made afresh. --quick (CI's form)
# builds only the data and the executables of the guide's tests, and runs the world's type tests instead of
# the whole world suite. JOBS sets the number of parallel jobs (default: the number of processors). Exit
# status 0 when every step passed and the factory built the new type.
set -eu
cd "$(dirname "$0")/.."
. scripts/guide_steps.sh
guide_args build-type-guide "$@"
guide=docs/adding_a_unit_type.md
TYPE=SCOUT
BUILDER=FACTORY

# 1. A copy of the tree's files as they stand.
copy_tree "$dest"
cd "$dest"

# 2. The guide's additions, each an indented block of the guide.
example() {
  block "$guide" "$1" "$2" > guide-block.txt
  [ -s guide-block.txt ] || { echo "try-type-guide: no block $2 under '$1' in $guide" >&2; exit 1; }
}
# beside FILE: the block shows a line FILE holds, first or last, with the lines to add after or before it;
# FILE gets the block in that line's place. A type file's lines end in CRLF, as the file's do.
beside() {
  first=$(head -n 1 guide-block.txt)
  last=$(tail -n 1 guide-block.txt)
  if grep -qxF -- "$first" "$1" || grep -qxF -- "$first$(printf '\r')" "$1"; then
    anchor=$first
  elif grep -qxF -- "$last" "$1" || grep -qxF -- "$last$(printf '\r')" "$1"; then
    anchor=$last
  else
    echo "try-type-guide: neither '$first' nor '$last' is a line of $1" >&2
    exit 1
  fi
  awk -v anchor="$anchor" -v crlf="$2" '
    NR == FNR { add = add $0 crlf "\n"; next }
    { line = $0; sub(/\r$/, "", line) }
    line == anchor && !done { printf "%s", add; done = 1; next }
    1
  ' guide-block.txt "$1" > guide-edited.txt
  mv guide-edited.txt "$1"
}
types=data/tessarin/main/entity/units.txt
cr=$(printf '\r')
example "## 1. The list entry" 1 && beside "$types" "$cr"
example "## 1. The list entry" 2 && beside tools/tessarin/tessarin_data/saved_type_order.txt ""
# The block goes before the file's closing END.
example "## 2. The type's block" 1
awk 'NR == FNR { add = add $0 "\r\n"; next }
     { line = $0; sub(/\r$/, "", line) }
     line == "END" && !done { printf "%s\r\n", add; done = 1 }
     1' guide-block.txt "$types" > guide-edited.txt && mv guide-edited.txt "$types"
# The build list replaces the builder's own.
example "## 3. Who builds it" 1
awk -v want="type($BUILDER)" 'NR == FNR { add = $0; next }
     { line = $0; sub(/\r$/, "", line); key = line; sub(/^[ \t]*/, "", key) }
     key == want { inside = 1 }
     inside && key == "ENTITYEND" { inside = 0 }
     inside && index(key, "buildlist(") == 1 { print add "\r"; next }
     1' guide-block.txt "$types" > guide-edited.txt && mv guide-edited.txt "$types"
grep -qF "$(cat guide-block.txt)" "$types" || { echo "try-type-guide: $BUILDER's build list not found" >&2; exit 1; }
example "## 4. The art" 1 && beside tools/tessarin/tessarin_art/sprites.cpp ""
example "## 4. The art" 2 && beside tools/tessarin/tessarin_art/sprites.cpp ""
example "## 4. The art" 3 && beside tools/tessarin/tessarin_art/interface_art.cpp ""
rm -f guide-block.txt
echo "try-type-guide: $TYPE added to $types, its order, its builder $BUILDER and the art"

# 3. Build and check as the guide's step 5 does.
configure_copy
if [ -n "$quick" ]; then
  build_copy tessarin-data tessarin_data world_tests_cases tessarin_data_tests_cases make_tessarin_art_tests_cases
else
  build_copy
fi
build/bin/tessarin-data check build/tessarin

# 4. The guide's tests (step 6); the quick form runs the world's type and production tests for the whole
# world suite. The new type must have been produced.
pattern=$(tr '\n' ' ' < "$guide" | sed -n "s/.*ctest --test-dir build [^']*-R *'\([^']*\)'.*/\1/p")
[ -n "$pattern" ] || { echo "try-type-guide: no test command found in $guide" >&2; exit 1; }
[ -n "$quick" ] && pattern=$(echo "$pattern" | sed 's/|world_tests//')
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
ctest --test-dir build -R "$pattern" -j"$JOBS" --output-on-failure >build/guide-tests.txt 2>&1 || status=$?
cat build/guide-tests.txt
[ "$status" = 0 ] || exit "$status"
if [ -n "$quick" ]; then build/tests/world_tests --gtest_filter='EntityType*' >/dev/null || exit 1; fi
build/tests/world_tests --gtest_filter='ShippedUnitsTest.*' >build/guide-units.txt 2>&1 ||
  { cat build/guide-units.txt; exit 1; }
grep "built $TYPE in" build/guide-units.txt ||
  { echo "try-type-guide: no building built $TYPE" >&2; exit 1; }
echo "try-type-guide: the guide's type builds, checks, passes the guide's tests and is built in play in $dest"
