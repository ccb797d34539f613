# The option loop our scripts share (sourced, not run). A script sets its defaults, names its
# options and calls take_options "$@":
#
#   value_options=(seconds jobs)   # --seconds V sets $seconds, --first-seed V sets $first_seed
#   number_options=(seconds jobs)  # of those, the ones whose value is a whole number
#   flag_options=(update)          # --update sets $update to 1
#   take_options "$@"              # the other words land in the array `words`, in order
#
# -h or --help prints the script's own comment (from line 2 to the first line that is not one).
# An unknown option, a missing value (or another option in its place) or a value that is not a
# whole number stops the script with status 2 and a message naming the option.

options_fail() {
  echo "$(basename "$0"): $1 (see --help)" >&2
  exit 2
}

take_options() {
  words=()
  local name
  while [ $# -gt 0 ]; do
    case "$1" in
      -h|--help)
        sed -n '2,$ { /^#/!q; s/^# \{0,1\}//; p; }' "$0"
        exit 0 ;;
      --?*)
        name=${1#--}
        name=${name//-/_}
        if [[ " ${flag_options[*]:-} " == *" $name "* ]]; then
          printf -v "$name" 1
          shift
        elif [[ " ${value_options[*]:-} " == *" $name "* ]]; then
          [ $# -ge 2 ] || options_fail "$1 needs a value"
          [[ "$2" != --?* ]] || options_fail "$1 needs a value, not the option $2"
          if [[ " ${number_options[*]:-} " == *" $name "* ]] && ! [[ "$2" =~ ^[0-9]+$ ]]; then
            options_fail "$1 takes a whole number, not \"$2\""
          fi
          printf -v "$name" '%s' "$2"
          shift 2
        else
          options_fail "unknown option $1"
        fi ;;
      *)
        words+=("$1")
        shift ;;
    esac
  done
}
