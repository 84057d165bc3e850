#!/bin/sh
# Follows docs/adding_a_mission.md end to end on a copy of this tree, as a reader would: the guide's own
# map description, mission file and sequence lines (taken from the guide's text, so that what is tried is
# what the guide says), its preview, its rebuild, its data check and its test command. Nothing but the
# guide's data files is changed in the copy, so a test that would need editing for a new mission fails here.
#
#   sh scripts/try-mission-guide.sh [--quick] [FOLDER]
#
# FOLDER (default build-guide) receives the copy and its build; it is made afresh. --quick (CI's form)
# builds only the tools, the data and the tests of the missions' maps, and runs those (the new mission
# loads on its maps, its fords and its data check) instead of the guide's whole test command, whose campaign
# cases play for minutes. JOBS sets the number of parallel jobs (default: the number of processors). Exit
# status 0 when every step passed and the new mission's cases ran.
set -eu
cd "$(dirname "$0")/.."
. scripts/guide_steps.sh
guide_args build-guide "$@"
guide=docs/adding_a_mission.md

# 1. A copy of the tree's files as they stand.
copy_tree "$dest"
cd "$dest"

# 2. The guide's examples.
mission=data/tessarin/main/missions/mission4
mkdir -p "$mission"
block "$guide" "## 1. The map description" 1 > "$mission/map.txt"
block "$guide" "## 2. The mission file" 1 > "$mission/data.txt"
block "$guide" "## 3. The sequence line" 1 > guide-sequence.txt
for file in "$mission/map.txt" "$mission/data.txt" guide-sequence.txt; do
  [ -s "$file" ] || { echo "try-mission-guide: no example found for $file in $guide" >&2; exit 1; }
done
# The sequence: the guide's lines the episode's file lacks, before its END.
sequence=data/tessarin/episode1/sequence.txt
grep -vxF -f "$sequence" guide-sequence.txt > guide-added.txt || true
[ -s guide-added.txt ] || { echo "try-mission-guide: the guide adds no sequence line" >&2; exit 1; }
awk 'NR == FNR { added = added $0 "\n"; next } $0 == "END" && !done { printf "%s", added; done = 1 } 1' \
  guide-added.txt "$sequence" > guide-sequence.new
mv guide-sequence.new "$sequence"
rm -f guide-sequence.txt guide-added.txt
echo "try-mission-guide: $mission/map.txt ($(wc -l < "$mission/map.txt") lines), $mission/data.txt" \
  "($(wc -l < "$mission/data.txt") lines), $sequence:"
cat "$sequence"

# 3. Build as the guide's step 4 does, then the preview of step 1 and the check of step 5.
configure_copy
if [ -n "$quick" ]; then
  build_copy tessarin-map tessarin-data tessarin_data tessarin_mission_maps_tests_cases
else
  build_copy
fi
build/bin/tessarin-map "$mission/map.txt" build/guide-maps --preview build/guide-preview.png
build/bin/tessarin-data check build/tessarin

# The quick form: the tests of the missions' maps (every shipped mission, the new one among them, loads on
# the maps the tool made; fords cross only there) and the shipped data's check.
if [ -n "$quick" ]; then
  [ -f build/tessarin-data/main/missions/mission4/occupancy.tga ] ||
    { echo "try-mission-guide: the build made no maps for mission4" >&2; exit 1; }
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --test-dir build -R 'DemoMissions|tessarin_data_check_shipped' \
    -j"$JOBS" --output-on-failure
  echo "try-mission-guide: the guide's mission builds, checks and loads on its maps in $dest (quick form)"
  exit 0
fi

# 4. The guide's test command (step 6), and the new mission among the cases it ran.
# (options such as -j4 may stand between the folder and -R)
pattern=$(tr '\n' ' ' < "$guide" | sed -n "s/.*ctest --test-dir build [^']*-R *'\([^']*\)'.*/\1/p")
[ -n "$pattern" ] || { echo "try-mission-guide: no test command found in $guide" >&2; exit 1; }
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --test-dir build -R "$pattern" -j"$JOBS" \
  --output-on-failure >build/guide-tests.txt 2>&1 || status=$?
cat build/guide-tests.txt
[ "$status" = 0 ] || exit "$status"
grep -q 'mission4' build/guide-tests.txt || { echo "try-mission-guide: no case played mission4" >&2; exit 1; }
echo "try-mission-guide: the guide's mission builds, checks and passes the guide's tests in $dest"
