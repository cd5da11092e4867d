# bash completion for ky-convert: options, the values of --size, --format, --radix, --syntax and
# --lang, file names, @FILE.
_ky_convert() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local prev=""
  ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"
  # "--size=1" reaches here as "--size" "=" "1" (or "--size" "=" right after the sign).
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev="${COMP_WORDS[COMP_CWORD - 2]}"
  fi
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    if [[ $word == "--" ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done
  # @FILE reads arguments from FILE, wherever it stands before "--".
  if [[ $cur == @* ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -P @ -- "${cur#@}")
    return
  fi
  case "$prev" in
    --size)
      mapfile -t COMPREPLY < <(compgen -W "16 32" -- "$cur")
      return ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "graphlib genlib" -- "$cur")
      return ;;
    --order)
      mapfile -t COMPREPLY < <(compgen -W "rows columns" -- "$cur")
      return ;;
    --frames | --columns | --snap | --preview-scale)
      COMPREPLY=()
      return ;;
    --radix)
      mapfile -t COMPREPLY < <(compgen -W "bin hex dec" -- "$cur")
      return ;;
    --syntax)
      mapfile -t COMPREPLY < <(compgen -W "motorola gnu" -- "$cur")
      return ;;
    --lang)
      mapfile -t COMPREPLY < <(compgen -W "asm c" -- "$cur")
      return ;;
    --header)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
    --name | --sprite-name | --comment | -j | --jobs | -MT | --dep-target)
      COMPREPLY=()
      return ;;
    -o | --output | -M | --depfile | --shades | --preview)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
  esac
  # The way back takes only the options of the layout, of the files and of the colours. Both lists
  # are ky-convert's option table (tests/cli/ky_convert_docs_test.cpp holds them to it).
  if [[ $cur == -* && " ${COMP_WORDS[*]:1:COMP_CWORD-1} " == *" --reverse "* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--size --format --masked --binary -o --output -j --jobs
      --columns --shades -h --help --version" -- "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--reverse --size --format --masked --size-lines --name
      --sprite-name --comment --radix --syntax --binary --lang --header -o --output --colours --colors
      --strict -j --jobs --name-from-file -M --depfile -MT --dep-target -MP --dep-phony --watch
      --grid --order --frames --skip-empty --columns --shades --snap --preview --preview-scale
      -h --help --version" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _ky_convert ky-convert
