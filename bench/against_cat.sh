#!/bin/bash
# ky-convert both ways against cat and against another build, as docs/PERFORMANCE.md gives them:
# every case interleaved with bench/interleave.py (medians, the load before and after).
#
#   bench/against_cat.sh OLD_BIN NEW_BIN [ROUNDS] [CASES]
#
# OLD_BIN and NEW_BIN are two builds' bin folders (each with ky-convert; NEW_BIN with cli_bench,
# which draws the sheets). CASES, any of: cat pipe file one reverse binary grid (all seven when not
# given), threads (the default thread count against -j 8 and more, on a quiet machine: not by
# default). The
# sheets and texts go to ${KY_BENCH_DIR:-/tmp/ky-against-cat}, made once and kept. To hold the
# runs to some processors: taskset -c 8-14 bench/against_cat.sh ...
set -euo pipefail
old=$(realpath "$1")/ky-convert
new=$(realpath "$2")/ky-convert
sheet=$(realpath "$2")/cli_bench
rounds=${3:-11}
cases=${4:-cat pipe file one reverse binary grid}
here=$(dirname "$(realpath "$0")")
dir=${KY_BENCH_DIR:-/tmp/ky-against-cat}
mkdir -p "$dir"
cd "$dir"

interleave() { python3 "$here/interleave.py" "$rounds" "$@"; }

# sheet EDGE SPRITES: the picture, drawn once.
sheet() {
  local file=p$1-$2.bmp
  [ -f "$file" ] || "$sheet" --sheet "$1" "$2" "$file"
  echo "$file"
}

# text FILE OPTIONS...: the text Ky makes of FILE, made once by the new build.
text() {
  local file=$1
  shift
  local out
  out=${file%.bmp}$(echo "$@" | tr -d ' -').s
  [ -f "$out" ] || "$new" "$@" "$file" -o "$out"
  echo "$out"
}

# each_layout FN: FN SPRITES "SIZE OPTIONS" PICTURE for the four layouts, 65,536 and 131,072 sprites.
each_layout() {
  local n layout
  for n in 65536 131072; do
    for layout in "16 --masked" "16" "32" "32 --format genlib"; do
      case $layout in
        16*) "$1" "$n" "$layout" "$(sheet 16 "$n")" ;;
        *) "$1" "$n" "$layout" "$(sheet 32 "$n")" ;;
      esac
    done
  done
}

# shellcheck disable=SC2086
way_back() {
  local t
  t=$(text "$3" --size $2)
  echo "== $1 sprites, --size $2: forward and --reverse"
  interleave --against=new "old=$old --size $2 $3 >/dev/null" "new=$new --size $2 $3 >/dev/null" \
    "new-reverse=$new --reverse $t >/dev/null" "old-reverse=$old --reverse $t >/dev/null"
}

# shellcheck disable=SC2086
binary_way_back() {
  local b
  b=${3%.bmp}$(echo "$2" | tr -d ' -').bin
  [ -f "$b" ] || "$new" --binary --size $2 "$3" -o "$b"
  echo "== $1 sprites, --size $2: forward --binary and --reverse --binary"
  interleave --against=new "old=$old --binary --size $2 $3 -o - >/dev/null" \
    "new=$new --binary --size $2 $3 -o - >/dev/null" \
    "new-reverse=$new --reverse --binary --size $2 $b >/dev/null" \
    "old-reverse=$old --reverse --binary --size $2 $b >/dev/null"
}

for case in $cases; do
  case $case in
    cat)
      for n in 4 4096 65536 262144; do
        p=$(sheet 16 $n)
        t=$(text "$p" --size 16 --masked)
        echo "== $n 16x16 sprites, --size 16 --masked, against one cat of picture and text"
        interleave --against=cat "old=$old --size 16 --masked $p >/dev/null" \
          "new=$new --size 16 --masked $p >/dev/null" \
          "cat=cat $p $t >/dev/null"
      done
      ;;
    pipe)
      p=$(sheet 16 65536)
      t=$(text "$p" --size 16 --masked)
      echo "== 65536 16x16 sprites into a pipe, against cat of the text into the same pipe"
      interleave --against=cat "old=$old --size 16 --masked $p | cat >/dev/null" \
        "new=$new --size 16 --masked $p | cat >/dev/null" \
        "cat=cat $t | cat >/dev/null"
      interleave --against=new-j1 "new-j1=$new -j 1 --size 16 --masked $p | cat >/dev/null" \
        "new=$new --size 16 --masked $p | cat >/dev/null"
      ;;
    file)
      # -o FILE is synced and renamed into place: cat gets the same durability.
      for n in 65536 262144; do
        p=$(sheet 16 $n)
        t=$(text "$p" --size 16 --masked)
        echo "== $n 16x16 sprites, -o FILE, against cat of the text into a file synced and renamed"
        interleave --against=cat "old=$old --size 16 --masked $p -o out-old.s" \
          "new=$new --size 16 --masked $p -o out-new.s" \
          "new-j1=$new -j 1 --size 16 --masked $p -o out-new1.s" \
          "cat=cat $t >out-cat.tmp && sync out-cat.tmp && mv out-cat.tmp out-cat.s"
        cmp -s out-new.s "$t" && cmp -s out-new1.s "$t" || echo "against_cat.sh: -o FILE differs" >&2
      done
      ;;
    one)
      for n in 4096 65536 262144; do
        p=$(sheet 16 $n)
        echo "== $n 16x16 sprites, -j 1 and the default"
        interleave --against=old-j1 "old-j1=$old -j 1 --size 16 --masked $p >/dev/null" \
          "new-j1=$new -j 1 --size 16 --masked $p >/dev/null" \
          "old=$old --size 16 --masked $p >/dev/null" \
          "new=$new --size 16 --masked $p >/dev/null"
      done
      ;;
    threads)
      # The default against -j 8 (the default below 128 MiB of pictures) and every count past it
      # up to the processors allowed: the default must be the fastest or within the noise.
      most=$(nproc)
      for n in 65536 131072 262144; do
        p=$(sheet 16 $n)
        runs=("new-j8=$new -j 8 --size 16 --masked $p >/dev/null")
        for j in 10 12 $most; do
          [ "$j" -gt 8 ] && [ "$j" -le "$most" ] &&
            runs+=("new-j$j=$new -j $j --size 16 --masked $p >/dev/null")
        done
        echo "== $n 16x16 sprites ($(stat -c %s "$p") bytes), the default against -j N"
        interleave --against=new-j8 "${runs[@]}" "new=$new --size 16 --masked $p >/dev/null" \
          "old=$old --size 16 --masked $p >/dev/null"
      done
      ;;
    grid)
      # The same 65,536 sprites as a column and as a grid 64 cells wide, 24-bit and 8-bit.
      p=$(sheet 16 65536)
      t=$(text "$p" --size 16 --masked)
      [ -f g24-65536.bmp ] || python3 "$here/column_to_grid.py" "$p" g24-65536.bmp 64
      [ -f c8-65536.bmp ] || "$new" --reverse "$t" -o c8-65536.bmp
      [ -f g8-65536.bmp ] || "$new" --reverse --columns 64 "$t" -o g8-65536.bmp
      for pair in "$p g24-65536.bmp 24-bit" "c8-65536.bmp g8-65536.bmp 8-bit"; do
        read -r column grid bits <<<"$pair"
        for j in "-j 1" ""; do
          echo "== 65536 16x16 sprites, $bits, ${j:-default threads}: --grid against the column"
          # shellcheck disable=SC2086
          interleave --against=new-column "new-column=$new $j --size 16 --masked $column >/dev/null" \
            "new-grid=$new $j --size 16 --masked --grid $grid >/dev/null" \
            "old-column=$old $j --size 16 --masked $column >/dev/null" \
            "old-grid=$old $j --size 16 --masked --grid $grid >/dev/null"
        done
      done
      ;;
    reverse) each_layout way_back ;;
    binary) each_layout binary_way_back ;;
    *)
      echo "against_cat.sh: unknown case $case (cat, pipe, file, one, reverse, binary, grid, threads)" >&2
      exit 2
      ;;
  esac
done
