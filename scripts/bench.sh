#!/usr/bin/env bash
# Builds the program and its benchmarks (in build/) and runs them; the figures
# go to standard output. The send benchmarks need root: they run beside smbd
# and nmbd in the private network namespace of tests/lan/netns-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build

echo "== LoadContacts, a file of a million contacts"
build/bin/contacts_bench --benchmark_filter='/1000000$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
echo "== the main window with 100,000 contacts (offscreen)"
QT_QPA_PLATFORM=offscreen build/bin/window_bench --benchmark_filter='/100000$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
echo "== start-up (Xvfb)"
bash tests/bench/startup-bench.sh build/bin/tolvane-vantrel 20
echo "== one message to smbd, and an unknown name"
bash tests/lan/netns-run.sh build/bin/send_bench 30 5
