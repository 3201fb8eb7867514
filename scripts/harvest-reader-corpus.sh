#!/usr/bin/env bash
# Gathers the odbc.ini and odbcinst.ini files the tests write (and leave
# behind) into tests/dataservice/reader-corpus, where the reader's
# differential test (tst_ds_readercorpus) asks iODBC and the program's reader
# the same questions about each. Run it after adding tests that write new
# kinds of configuration files, then commit the new files.
#   bash scripts/harvest-reader-corpus.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
corpus=$PWD/tests/dataservice/reader-corpus
mkdir -p "$corpus"
cmake --build "$build"
# The reader's own tests write nothing worth keeping: their files are made
# from the corpus or at random.
QUORIN_CONFIG_HARVEST=$corpus ctest --test-dir "$build" -j "$(nproc)" -E 'tst_ds_reader' || true
ls "$corpus" | wc -l
