#!/usr/bin/env bash
# shell-bake against the ffmpeg command line on the same clip, in the same run: a
# 10-second 1280x720 clip at 30 frames per second (made here with ffmpeg), baked by
# `shell-bake clip.mp4 out` (quality 75) and by `ffmpeg -i clip.mp4 -q:v 5 out/%03d.jpg`,
# in interleaved rounds; the best wall time of each gives the speed ratio (above 1:
# shell-bake is faster). Not run in CI.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: bench/tools/bake_compare.sh BUILD_DIR [RUNS]

BUILD_DIR holds tools/shell-bake. RUNS interleaved rounds (default 5), each: shell-bake,
then ffmpeg, into fresh folders. Writes only to a temporary folder. Prints each time,
the best of each and the speed ratio ffmpeg time / shell-bake time (goal: at least 0.8).
TEXT
}
case "${1:-}" in
  --help | -h) usage; exit 0 ;;
  -*) echo "bake_compare.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  "") echo "bake_compare.sh: give the build folder" >&2; usage >&2; exit 2 ;;
esac
[ $# -le 2 ] || { echo "bake_compare.sh: too many arguments" >&2; exit 2; }
build=$1
runs=${2:-5}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "bake_compare.sh: RUNS must be a whole number above 0" >&2; exit 2; }
bake=$build/tools/shell-bake
[ -x "$bake" ] || { echo "bake_compare.sh: $bake not built" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "bake_compare.sh: ffmpeg is not installed (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making the clip (10 s, 1280x720, 30 fps, H.264)"
ffmpeg -loglevel error -nostdin -y -f lavfi -i testsrc2=s=1280x720:r=30:d=10 -pix_fmt yuv420p -c:v libx264 \
  "$work/clip.mp4"

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }' 
}

best_bake="" best_ffmpeg=""
for round in $(seq 1 "$runs"); do
  rm -rf "$work/a" "$work/b"
  mkdir -p "$work/b"
  t_bake=$(seconds "$bake" "$work/clip.mp4" "$work/a")
  t_ffmpeg=$(seconds ffmpeg -loglevel error -nostdin -y -i "$work/clip.mp4" -q:v 5 "$work/b/%03d.jpg")
  printf 'round %d: shell-bake %.3f s (%d files), ffmpeg %.3f s (%d files)\n' "$round" "$t_bake" \
    "$(ls "$work/a" | wc -l)" "$t_ffmpeg" "$(ls "$work/b" | wc -l)"
  best_bake=$(awk -v t="$t_bake" -v b="${best_bake:-inf}" 'BEGIN { print (b == "inf" || t < b) ? t : b }')
  best_ffmpeg=$(awk -v t="$t_ffmpeg" -v b="${best_ffmpeg:-inf}" 'BEGIN { print (b == "inf" || t < b) ? t : b }')
done
printf 'best: shell-bake %.3f s, ffmpeg %.3f s; speed ratio %.2f (goal >= 0.8)\n' "$best_bake" "$best_ffmpeg" \
  "$(awk -v f="$best_ffmpeg" -v b="$best_bake" 'BEGIN { print f / b }')"
