#!/bin/bash
# Fails when a file of a layer includes a layer above it. The layers, lowest
# first (each may include itself and the layers before it):
LAYERS="core/base core/store core/contracts core/model core/playback core/googleplay core/app core/linux app"
#
# Usage: scripts/check-layers.sh [source root]   (default: this checkout)
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

failed=0
for dir in core/*/; do
  dir=${dir%/}
  case " $LAYERS " in
    *" $dir "*) ;;
    *) echo "$dir: not in the layer order of scripts/check-layers.sh"; failed=1 ;;
  esac
done

# One line per include of ours: file:line:#include "layer/...".
grep -r -n -o -E --include='*.h' --include='*.cc' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]+"(core/[a-z_]+|app)/[^"]+"' core app |
  awk -v layers="$LAYERS" '
    function layer(path,  parts) {
      split(path, parts, "/")
      return parts[1] == "core" ? parts[1] "/" parts[2] : parts[1]
    }
    BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; i++) rank[order[i]] = i }
    {
      split($0, fields, ":")
      file = fields[1]; line = fields[2]
      match($0, /"[^"]+"/); target = substr($0, RSTART + 1, RLENGTH - 2)
      own = layer(file); used = layer(target)
      if ((used in rank) && (own in rank) && rank[used] > rank[own]) {
        printf "%s:%s: %s includes %s, from %s above it\n", file, line, own, target, used
        bad = 1
      }
    }
    END { exit bad }' || failed=1

if [ $failed -ne 0 ]; then
  echo "Layer order, lowest first: $LAYERS"
  exit 1
fi
echo "Layers include only themselves and the layers below: $LAYERS"
