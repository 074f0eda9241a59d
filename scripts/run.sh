#!/usr/bin/env bash
# Sets up, builds and starts the program on the default account set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
TARGETS=stockkeeper scripts/build.sh -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
exec build/app/stockkeeper "$@"
