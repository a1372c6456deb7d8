#!/usr/bin/env bash
# Regenerates host/src/text/case_tables.cpp from the machine's ICU (libicu-dev). Run by hand when
# the Unicode data should move; the output is committed, so builds never need ICU.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -o "$tmp/generate_case_tables" tools/generate_case_tables.cpp \
    $(pkg-config --cflags --libs icu-uc)
"$tmp/generate_case_tables" src/text/case_tables.cpp
