#!/bin/sh
# Builds the libFuzzer targets of the game's file readers and of the Othello program's SGF reader with clang
# (in build-fuzz, with ASan and UBSan, every UBSan report fatal, and asserts on), makes seed files with our
# own asset tools (built in build), and runs each target.
#   sh scripts/fuzz.sh          a fixed number of inputs per target (CI)
#   sh scripts/fuzz.sh 200000   that many inputs per target
#   sh scripts/fuzz.sh long     ten minutes per target, keeping what it finds in build-fuzz/corpus
# JOBS sets the number of parallel build jobs (default: the number of processors). FUZZ_BUILD names a
# sanitizer build configured with -DBUILD_FUZZERS=ON whose fuzz targets to run (CI's build-asan, which
# compiles the readers alike) instead of build-fuzz; SAVE_SEEDS a folder of the saves the save tests
# wrote (SAVE_SEED_DIR) while the suite ran, instead of playing them again.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 4)}
mode=${1:-4000}
TARGETS="library picture tga sound sgf types mission save"
fuzz=${FUZZ_BUILD:-build-fuzz}

# 1. The tools that make the seeds (and the scripted games whose saves seed the save target), and the fuzz
# targets.
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$JOBS" --target blbtool bbp-encode tga-write wav-write campaign_tests
if [ -z "${FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_FUZZERS=ON -DSANITIZE=ON \
    -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$fuzz" -j"$JOBS" --target fuzzers

# 2. Seeds.
bin=build/bin
seeds=$fuzz/seeds
rm -rf "$seeds"
for t in $TARGETS; do mkdir -p "$seeds/$t"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 6x4 colour picture with an alpha channel (PAM) and a grey 8x8 map (PGM).
{
  printf 'P7\nWIDTH 6\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
  i=0
  while [ $i -lt 24 ]; do
    printf "\\$(printf %03o $((i * 10 % 256)))\\$(printf %03o $((255 - i * 9)))\\$(printf %03o $((i * 3)))\\$(printf %03o $(((i % 4) * 85)))"
    i=$((i + 1))
  done
} >"$work/p.pam"
{
  printf 'P5 8 8 255\n'
  i=0
  while [ $i -lt 64 ]; do printf "\\$(printf %03o $((i * 4)))"; i=$((i + 1)); done
} >"$work/g.pgm"
$bin/bbp-encode -o "$seeds/picture/plain.bbp" --frames 2 "$work/p.pam" >/dev/null
$bin/bbp-encode -o "$seeds/picture/key.bbp" --color-key --ticks 2 --loop 0-1 "$work/p.pam" >/dev/null
$bin/bbp-encode -o "$seeds/picture/alpha.bbp" --alpha --frames 3 "$work/p.pam" >/dev/null
$bin/bbp-encode -o "$seeds/picture/dirs.bbp" --alpha --eight-directions \
  "$work/p.pam" "$work/p.pam" "$work/p.pam" "$work/p.pam" "$work/p.pam" "$work/p.pam" "$work/p.pam" "$work/p.pam" >/dev/null
$bin/tga-write "$work/g.pgm" "$seeds/tga/grey.tga" >/dev/null
$bin/tga-write --colour "$work/p.pam" "$seeds/tga/colour.tga" >/dev/null
$bin/wav-write "$seeds/sound/bleep8.wav" tone:880:20 >/dev/null
$bin/wav-write --bits 16 --rate 11025 "$seeds/sound/boom16.wav" noise:15:90 sweep:400:100:10 >/dev/null
# Two MPEG-1 layer I frames (mono, 32 kbit/s, 32 kHz, 48 bytes each): one silent, one with a first subband.
{
  printf '\377\377\030\300'; head -c 44 /dev/zero
  printf '\377\377\030\300\060\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\040\314\063\314\063\314\063'
  head -c 23 /dev/zero
} >"$seeds/sound/layer1.mp2"
$bin/blbtool pack "$seeds/library/auto.blb" "\\main\\a.txt=$work/g.pgm" "\\main\\p.pam=$work/p.pam" >/dev/null
$bin/blbtool pack --dir raw --members zlib "$seeds/library/zlib.blb" "\\x=$work/p.pam" "\\y\\z=$work/g.pgm" >/dev/null
$bin/blbtool pack --dir zlib --members raw "$seeds/library/raw.blb" "\\one=$work/g.pgm" >/dev/null
# Game records as we write them and as other programs do (comments, results, passes, variations, escapes).
printf '(;GM[2]FF[4]\nSZ[8]\nAB[e4][d5]\nAW[d4][e5]\nPL[B]\nAP[CERavik:1.0]\n;B[F5]\n;W[D6]\n;B[C3]\n)\n' \
  >"$seeds/sgf/own.sgf"
printf '(;GM[2]FF[4]C[note \\] here]PB[A]PW[B]RE[B+12]KM[0];B[f5];W[tt](;B[d6]TL[3.5])(;B[];W[c3]))' \
  >"$seeds/sgf/other.sgf"
printf '(;GaMe[2];Black[f5]EX[d6]V[B+2.5]BM[1]DE[-3];W[e6:f6]N[x\\\\]' >"$seeds/sgf/odd.sgf"

# The shipped type file and a small one with every kind of key.
cp data/tessarin/main/entity/units.txt "$seeds/types/units.txt"
printf 'ENTITYLISTBEGIN\titem(B)\titem(R0MISSILE)\tENTITYLISTEND\nENTITYBEGIN\ttype(B)\tprice(5)\tcanattack(1)\tremains(0)\tlayerpos(HIGHER)\tweapontype(WEAPONLASER)\tbuildlist(2,B,B)\tENTITYEND\nEND\n' \
  >"$seeds/types/small.txt"

# The shipped missions' files.
for f in data/tessarin/main/missions/*/data.txt data/tessarin/custom/*/data.txt; do
  cp "$f" "$seeds/mission/$(basename "$(dirname "$f")").txt"
done

# Saves from real play: every shipped mission played by the scripted player of the save tests, each save as
# the game wrote it (some tens of them a mission); and a save of a small busy mission, written by the save
# target itself with the game's writer.
if [ -n "${SAVE_SEEDS:-}" ]; then
  cp "$SAVE_SEEDS"/*.sav "$seeds/save/"
else
  SAVE_SEED_DIR="$seeds/save" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/tests/campaign_tests \
    --gtest_filter='*SavePlayTest.*' >/dev/null
fi
FUZZ_SAVE_SEED="$seeds/save/busy.sav" "$fuzz"/bin/fuzz_save -runs=0 >/dev/null 2>&1
[ -s "$seeds/save/busy.sav" ]
[ "$(ls "$seeds/save" | wc -l)" -gt 20 ]

# 3. Runs.
for t in $TARGETS; do
  corpus=$fuzz/corpus/$t
  mkdir -p "$corpus"
  if [ "$mode" = long ]; then
    limit=-max_total_time=600
  else
    limit=-runs=$mode
  fi
  echo "fuzz_$t ($limit)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzz"/bin/fuzz_$t "$limit" -max_len=65536 -timeout=10 -print_final_stats=1 -artifact_prefix="$fuzz"/ "$corpus" \
    "$seeds/$t" 2>"$fuzz/fuzz_$t.log" || { tail -50 "$fuzz/fuzz_$t.log"; exit 1; }
  grep -E "^stat::number_of_executed_units|^Done" "$fuzz/fuzz_$t.log" | tr '\n' ' '
  echo
done
