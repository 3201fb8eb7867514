#!/usr/bin/env bash
# Renders the 64x64 product picture (product.png, the program's own copy) from
# the drawing in product.svg: a blue tile with a white database drum and an
# orange link. The icon theme's sizes are rendered from the same drawing at
# build time (cmake/Packaging.cmake). Re-run after changing the drawing; the
# PNG is committed beside this script.
set -euo pipefail
cd "$(dirname "$0")"

rsvg-convert -w 64 -h 64 -o product.png product.svg
