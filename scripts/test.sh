#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the plain build,
# the same suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the fuzz targets for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
start=$SECONDS

bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# Every library of the tree, the dlopen'd ones included, is built with the
# sanitizers in this folder, so a fault inside libnetapi32.so or a stand-in
# is caught as well as one in the program.
bash scripts/build.sh build-asan -DTV_SANITIZE=ON
# AddressSanitizer's dlopen interceptor makes its runtime the caller of
# dlopen, so a sanitized program's RUNPATH ($ORIGIN) is not searched when it
# loads libnetapi32.so by name; the loader's path stands in for it here.
# Tests that want a stand-in or no library set their own.
LD_LIBRARY_PATH=$PWD/build-asan/bin \
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0 \
LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

# libFuzzer needs clang: the fuzz targets in a build of their own, each
# fuzzed for a short bounded time (TV_FUZZ_SECONDS) from its seed corpus.
CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DTV_FUZZ=ON -DTV_GUI=OFF
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

echo "test: all builds and test runs took $((SECONDS - start)) s"
