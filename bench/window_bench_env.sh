# Sourced by the benchmarks that open windows: offscreen Qt when there is no
# display, silent sound, and a scratch folder `$work` (removed on exit) that
# holds the run's private runtime folder and suite home.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" KELVRA_HOME="$work/home"
