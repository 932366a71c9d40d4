# Sourced: windows_path, a Unix path as the programs in the Wine prefix see it.
# The Windows path of a Unix path through the prefix's drive links (the longest drive root that
# holds it wins), read from the file system: no Wine process is started for it, so the answer does
# not depend on how or whether the Wine server runs. Empty when no drive holds the path.
windows_path() {
  local path best="" letter="" link target
  path="$(realpath -m "$1")"
  for link in "$WINEPREFIX"/dosdevices/?:; do
    [ -e "$link" ] || continue
    target="$(realpath -m "$link")"
    [ "$target" = "/" ] && target=""
    case "$path/" in
      "$target"/*)
        if [ -z "$letter" ] || [ ${#target} -gt ${#best} ]; then
          best="$target"
          letter="$(basename "$link")"
        fi
        ;;
    esac
  done
  [ -n "$letter" ] || return 0
  local rest="${path#"$best"}"
  printf '%s%s\n' "${letter^^}" "${rest//\//\\}"
}
