#!/usr/bin/env bash
# Installs what is missing, builds Glykodo and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYKODO_TESTS=OFF
cmake --build build -j2
exec ./build/src/app/Glykodo "$@"
