#!/usr/bin/env bash
# Makes the small side-by-side stereo sample movie that FacetDesk opens when
# it is started without a file: build/samples/stereo-sample_SBS.mp4 (the
# "_SBS" marker tells the video loader its layout), or at the path given.
# Prints the movie's path. Made once; delete the file to make it again.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/samples/stereo-sample_SBS.mp4}
if [ ! -s "$out" ]; then
  mkdir -p "$(dirname "$out")"
  # A test picture moving in depth: the right view is the left one shifted
  # by a disparity that swings between -12 and 12 pixels (behind and in
  # front of the screen) every 3 seconds.
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=480x360:rate=25:duration=6" \
    -filter_complex "[0]split[l][r];[r]pad=iw+24:ih:12:0,crop=480:360:'12+12*sin(2*PI*t/3)':0[rs];[l][rs]hstack=inputs=2" \
    -c:v mpeg4 -q:v 3 -pix_fmt yuv420p "$out.tmp.mp4"
  mv "$out.tmp.mp4" "$out"
fi
echo "$out"
