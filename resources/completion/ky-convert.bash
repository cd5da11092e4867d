# bash completion for ky-convert: options, the values of --size and --format, file names.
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
    --name | --sprite-name | --comment | -j | --jobs)
      COMPREPLY=()
      return ;;
    -o | --output | --shades | --preview)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--reverse --size --format --masked --size-lines --name
      --sprite-name --comment -o --output --colours --strict -j --jobs -h --help --version
      --grid --order --frames --skip-empty --columns --shades --snap --preview
      --preview-scale" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _ky_convert ky-convert
