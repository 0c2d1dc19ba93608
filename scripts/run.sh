#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to the program
# (for example the path of a ".vrk" data file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRIK_TESTS=OFF -DVESTRIK_BENCH=OFF >/dev/null
cmake --build build --target vestrik -j"$(nproc)"
exec build/vestrik "$@"
