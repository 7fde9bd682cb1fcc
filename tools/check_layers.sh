#!/bin/sh
# Checks that includes point only down the layers, in every folder and its
# subfolders:
#   app -> report -> core -> astro        (trelox)
#   app -> sky/plots -> sky -> core       (trelox-sky; sky sees no astro)
# Prints each include that points elsewhere and exits 1 when there is one.
#
#   tools/check_layers.sh [ROOT]   ROOT: the source tree (default: this one)
root=${1:-$(dirname "$0")/..}
status=0

# check DIR ALLOWED...: every "X/..." include of a file under DIR (its
# subfolders included, unless a rule of their own follows) names one of ALLOWED.
check() {
  dir=$1
  shift
  [ -d "$root/$dir" ] || return 0
  find "$root/$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while read -r file; do
    rel=${file#"$root"/}
    case $dir in sky) case $rel in outputs/plots/*) continue ;; esac ;; esac
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/')
      ok=no
      for allowed in "$@"; do
        case $target in "$allowed"/*) ok=yes ;; esac
      done
      # A folder's own subfolders are a layer above it.
      case $dir in sky) case $target in outputs/plots/*) ok=no ;; esac ;; esac
      if [ $ok = no ]; then
        echo "$rel:${line%%:*}: includes \"$target\", above or beside its layer"
      fi
    done
  done
}

out=$(
  check astro astro
  check core core astro
  check report report core astro
  check sky sky core
  check sky/plots sky core
)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  status=1
fi
exit $status
