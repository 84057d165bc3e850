#!/bin/sh
# Builds the opening book "book.bin" from tournament games with ceravik-book, in one resumable run:
#
#   gamelist -> import (positions reached by at least --min-games games, down to --cutoff empties)
#   -> evaluate (every position's best move out of the book, split over --workers processes, each on its
#   own copy of the book, in batches that are saved as they finish) -> join -> minimax -> --out.
#
# Every stage leaves its result in the work folder, so a stopped run started again with the same
# settings goes on where it stopped; other settings need a fresh work folder (--fresh empties it).
#
#   sh scripts/make-book.sh [--bin DIR] [--games PATH] [--data DIR] [--work DIR] [--out FILE]
#                           [--cutoff C] [--min-games K] [--max-diff D] [--depth D] [--workers W]
#                           [--batch N] [--lines N] [--fresh]
#
# Defaults: the programs in build/bin, the games in ../shared/data/wthor, "coeffs2.bin" from data/,
# the work folder ${TMPDIR:-/tmp}/ceravik-book-work, the book written over data/book.bin; cutoff 36
# empties (24 moves), positions of at least 2 games, every game, depth 8, 3 workers, batches of 4000.
# The searches run under nice -n 10.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/bin
games=$root/../shared/data/wthor
data=$root/data
work=${TMPDIR:-/tmp}/ceravik-book-work
out=$root/data/book.bin
cutoff=36
min_games=2
max_diff=64
depth=8
workers=3
batch=4000
lines=2000000000
fresh=0

fail() {
    echo "make-book: $*" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case $1 in
    --fresh) fresh=1; shift; continue ;;
    --bin | --games | --data | --work | --out | --cutoff | --min-games | --max-diff | --depth | --workers | \
        --batch | --lines)
        [ $# -ge 2 ] || fail "$1 needs a value" ;;
    *) fail "unknown argument $1" ;;
    esac
    case $1 in
    --bin) bin=$2 ;;
    --games) games=$2 ;;
    --data) data=$2 ;;
    --work) work=$2 ;;
    --out) out=$2 ;;
    --cutoff) cutoff=$2 ;;
    --min-games) min_games=$2 ;;
    --max-diff) max_diff=$2 ;;
    --depth) depth=$2 ;;
    --workers) workers=$2 ;;
    --batch) batch=$2 ;;
    --lines) lines=$2 ;;
    esac
    shift 2
done
for n in "$cutoff" "$min_games" "$max_diff" "$depth" "$workers" "$batch" "$lines"; do
    case $n in '' | *[!0-9]*) fail "not a number: '$n'" ;; esac
done
[ "$workers" -ge 1 ] && [ "$workers" -le 16 ] || fail "--workers must be 1 to 16"
[ "$batch" -ge 1 ] || fail "--batch must be at least 1"
book=$bin/ceravik-book
[ -x "$book" ] || fail "no $book (build first)"
[ -f "$data/coeffs2.bin" ] || fail "no $data/coeffs2.bin"
[ -e "$games" ] || fail "no game database at $games"

# 1. The work folder and the settings it was made with.
[ "$fresh" = 1 ] && rm -rf "$work"
mkdir -p "$work"
settings="cutoff=$cutoff min_games=$min_games max_diff=$max_diff depth=$depth workers=$workers lines=$lines"
settings="$settings coeffs=$(cksum < "$data/coeffs2.bin" | cut -d' ' -f1)"
if [ -f "$work/settings" ]; then
    [ "$(cat "$work/settings")" = "$settings" ] ||
        fail "$work was made with other settings ($(cat "$work/settings")); use --fresh or another --work"
else
    echo "$settings" > "$work/settings"
fi
echo "make-book: $settings, work folder $work" >&2
start=$(date +%s)

# 2. The game list and the imported book.
if [ ! -f "$work/games.list" ]; then
    "$book" gamelist --out "$work/games.list" "$games" >&2
fi
if [ ! -f "$work/imported.bin" ]; then
    "$book" import --new --data "$data" --lines "$lines" --cutoff "$cutoff" --min-games "$min_games" \
        --max-diff "$max_diff" --out "$work/imported.bin" "$work/imported.bin" "$work/games.list" >&2
    "$book" info --data "$data" "$work/imported.bin" >&2
fi

# 3. The leaving moves: worker k searches the records k, k + W, ... of its own copy, one batch a run
#    (each run saves its copy), until a run finds fewer than a batch to search.
evaluate_part() {
    k=$1
    part=$work/part-$k.bin
    [ -f "$part.done" ] && return 0
    if [ ! -f "$part" ]; then
        cp "$work/imported.bin" "$part.tmp"
        mv "$part.tmp" "$part"
    fi
    while :; do
        nice -n 10 "$book" evaluate --data "$data" --depth "$depth" --batch "$batch" --shard "$k:$workers" \
            "$part" > "$work/evaluate-$k.out" 2> "$work/evaluate-$k.err" || {
            cat "$work/evaluate-$k.err" >&2
            return 1
        }
        summary=$(grep 'leaving moves searched' "$work/evaluate-$k.err" | tail -n 1)
        echo "make-book: worker $k: $summary" >&2
        searched=${summary%% *}
        case $searched in '' | *[!0-9]*) return 1 ;; esac
        [ "$searched" -lt "$batch" ] && break
    done
    touch "$part.done"
}
pids=""
k=0
while [ "$k" -lt "$workers" ]; do
    evaluate_part "$k" &
    pids="$pids $!"
    k=$((k + 1))
done
failed=0
for pid in $pids; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || fail "a leaving-move worker failed (logs in $work)"

# 4. Join, minimax, and the book in place.
parts=""
k=0
while [ "$k" -lt "$workers" ]; do
    parts="$parts $work/part-$k.bin"
    k=$((k + 1))
done
# shellcheck disable=SC2086 # the part names hold no blanks of their own
"$book" join --data "$data" --out "$work/joined.bin" "$work/imported.bin" $parts >&2
"$book" minimax --data "$data" --out "$work/book.bin" "$work/joined.bin" >&2
"$book" info --data "$data" "$work/book.bin" >&2
cp "$work/book.bin" "$out.tmp"
mv "$out.tmp" "$out"
echo "make-book: $(wc -c < "$out") bytes written to $out in $(($(date +%s) - start)) s"
