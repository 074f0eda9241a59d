#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR) with Ninja and ccache.
# Ninja starts no new compiler while the machine's load is above its core count, so several builds
# on one machine share it instead of swamping it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths inside the checkout are hashed relative to it, so another clone of the project (CI's clean
# clone, a second work tree) reuses what this one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build_dir" ${TARGETS:+--target $TARGETS} -- -l "$(nproc)"
