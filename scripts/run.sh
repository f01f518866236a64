#!/usr/bin/env bash
# Installs what is missing, builds plyconv in Release and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" --target plyconv -j"$(nproc)"
exec "$top/build/app/plyconv" "$@"
