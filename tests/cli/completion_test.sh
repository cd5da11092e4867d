#!/usr/bin/env bash
# The bash completion of ky-convert: a table of command lines and the words offered, then every
# option that `ky-convert --help` lists is offered after "-".
#   completion_test.sh COMPLETION_SCRIPT KY_CONVERT
set -u
source "$1"
program="$2"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
touch "$folder/sheet16.bmp" "$folder/sheet32.png" "$folder/gb.gpl"
failures=0

offered() {  # words of a command line, the last one being completed
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _ky_convert
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

expect() {  # expect "WANTED" WORDS...
  local wanted="$1" got
  shift
  got="$(offered "$@")"
  if [[ $got != "$wanted" ]]; then
    echo "FAIL: [$*] offers [$got], expected [$wanted]"
    failures=$((failures + 1))
  fi
}

expect "--size --size-lines" ky-convert --si
expect "16 32" ky-convert --size ""
expect "32" ky-convert --size = 3
expect "16 32" ky-convert --size =
expect "genlib graphlib" ky-convert --format ""
expect "genlib" ky-convert --size 32 --format ge
expect "" ky-convert --name ""
expect "" ky-convert --sprite-name ""
expect "" ky-convert --comment ""
expect "" ky-convert --jobs ""
expect "columns rows" ky-convert --grid --order ""
expect "" ky-convert --grid --frames ""
expect "" ky-convert --reverse --columns ""
expect "" ky-convert --snap ""
expect "" ky-convert --preview vu.png --preview-scale ""
expect "$folder/gb.gpl" ky-convert --shades "$folder/g"
expect "$folder/gb.gpl" ky-convert --preview "$folder/g"
expect "$folder/sheet16.bmp $folder/sheet32.png" ky-convert "$folder/s"
expect "$folder/sheet16.bmp" ky-convert -o "$folder/sheet1"
expect "$folder/sheet32.png" ky-convert --output "$folder/sheet3"
expect "" ky-convert -- --s
expect "--reverse" ky-convert --rev
expect "bin dec hex" ky-convert --radix ""
expect "gnu" ky-convert --syntax g
expect "asm c" ky-convert --lang ""
expect "$folder/sheet16.bmp" ky-convert --header "$folder/sheet1"
expect "--colors --colours --columns" ky-convert --col
expect "$folder/sheet16.bmp $folder/sheet32.png" ky-convert --reverse "$folder/s"
expect "--watch" ky-convert --wat
expect "-M -MP -MT" ky-convert -MP -o x.s -M
expect "$folder/sheet16.bmp" ky-convert -M "$folder/sheet1"
expect "" ky-convert -MT ""
expect "--binary" ky-convert --reverse --b
expect "--size --size-lines" ky-convert --si
expect "--size" ky-convert --reverse --si
expect "" ky-convert --reverse --rad
touch "$folder/flags.txt"
expect "@$folder/flags.txt" ky-convert "@$folder/f"
expect "@$folder/flags.txt" ky-convert --size 16 "@$folder/fl"
expect "@$folder/flags.txt" ky-convert --reverse "@$folder/f"
expect "@$folder/gb.gpl" ky-convert --name "@$folder/g"

help_options="$("$program" --help | sed -n 's/^  \(-[-a-zA-Z]*\)\(, \(-[-a-zA-Z]*\)\)\{0,1\}.*/\1 \3/p')"
all="$(offered ky-convert -)"
for option in $help_options; do
  if [[ " $all " != *" $option "* ]]; then
    echo "FAIL: $option from --help is not offered"
    failures=$((failures + 1))
  fi
done

[[ $failures -eq 0 ]] && echo "ok"
exit $((failures > 0))
