#!/bin/sh
# Installs what the movie benchmarks and the ffprobe check of written movies
# need beyond the build: Debian's ffmpeg (ffmpeg and ffprobe). Safe to run
# again: it does nothing when both are already on the PATH. Needs root (or
# sudo) only when it has something to install.
set -eu

if command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1; then
  echo "ffmpeg is installed: $(command -v ffmpeg)"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "setup_bench.sh: installing ffmpeg needs root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
$as_root apt-get update -qq
$as_root apt-get install -y -qq --no-install-recommends ffmpeg
command -v ffprobe >/dev/null 2>&1 || { echo "setup_bench.sh: ffprobe is still missing" >&2; exit 1; }
echo "ffmpeg is installed: $(command -v ffmpeg)"
