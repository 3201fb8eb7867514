#!/usr/bin/env bash
# Draws the 64x64 product picture (product.png) with ImageMagick: a blue tile
# with a white database drum and an orange link joining two drum rings.
# Re-run after changing the drawing; the PNG is committed beside this script.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 64x64 xc:none \
  -fill '#1c4f9c' -stroke '#10305e' -strokewidth 2 \
  -draw 'roundrectangle 3,3 60,60 11,11' \
  -fill white -stroke '#10305e' -strokewidth 1.5 \
  -draw 'rectangle 17,17 47,45' \
  -draw 'ellipse 32,45 15,5 0,180' \
  -stroke none -draw 'rectangle 18,17 46,44' \
  -stroke '#10305e' -strokewidth 1.5 \
  -draw 'line 17,17 17,45' -draw 'line 47,17 47,45' \
  -fill none -draw 'ellipse 32,26 15,5 0,180' \
  -draw 'ellipse 32,35 15,5 0,180' \
  -fill '#e8f0fb' -draw 'ellipse 32,17 15,5 0,360' \
  -fill none -stroke '#ff8040' -strokewidth 3 \
  -draw 'arc 38,36 58,56 270,90' \
  -fill '#ff8040' -stroke white -strokewidth 1 \
  -draw 'circle 48,36 48,39.5' -draw 'circle 48,56 48,52.5' \
  -strip PNG32:product.png
