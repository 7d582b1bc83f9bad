#!/usr/bin/env bash
# A real LV2 host shows the editor: jalv.gtk3, on a JACK server of this run's
# own (the dummy driver: no sound card), loads the bundle from the build
# folder and embeds the editor in its window. A screenshot of the screen must
# hold the editor's picture for the plug-in's default values, pixel for
# pixel, as orvalune-render draws it. Then jalv is asked to quit (SIGTERM),
# which closes the editor, and must end cleanly.
#
#   jalv_editor.sh RENDER_TOOL LV2_FOLDER
#
# LV2_FOLDER holds Orvalune.lv2 (it becomes LV2_PATH). Needs DISPLAY (run it
# under tests/e2e/with-xvfb.sh), jalv.gtk3, jackd and jack_wait (jackd2),
# ImageMagick and python3. Every wait has a deadline; jalv and jackd are
# stopped by their PIDs however the script ends. A failing run keeps the
# screenshot and the programs' output in $E2E_KEEP (default: a directory
# named in the failure message).
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: jalv_editor.sh RENDER_TOOL LV2_FOLDER" >&2; exit 2; }
render=$1
lv2_folder=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
readonly plugin=urn:orvalune:kessaron
[ -n "${DISPLAY:-}" ] || { echo "jalv_editor.sh: no DISPLAY; run it under with-xvfb.sh" >&2; exit 1; }
for tool in jalv.gtk3 jackd jack_wait import convert python3; do
  command -v "$tool" >/dev/null || { echo "jalv_editor.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
jackd_pid=""
jalv_pid=""
started=$(date +%s%N)
ms() { echo $((($(date +%s%N) - started) / 1000000)); }

# Ends a process of ours: SIGTERM, and SIGKILL if it is still there after
# five seconds.
stop() {
  local pid=$1 deadline=$((SECONDS + 5))
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$jalv_pid"
  stop "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  local keep=${E2E_KEEP:-$(mktemp -d /tmp/orvalune-jalv.XXXXXX)}
  mkdir -p "$keep"
  [ ! -f "$work/screen.ppm" ] || convert "$work/screen.ppm" "$work/screen.png" 2>/dev/null || true
  cp "$work"/*.png "$work"/*.log "$keep"/ 2>/dev/null || true
  echo "FAILED: $*" >&2
  echo "jalv's output:" >&2
  cat "$work/jalv.log" >&2 2>/dev/null || true
  echo "the screenshot, the editor's picture and the programs' output kept in $keep" >&2
  exit 1
}

# Runs COMMAND... until it succeeds; fails with MESSAGE after SECONDS, or at
# once when process PID has ended.
wait_for() {
  local seconds=$1 pid=$2 message=$3 deadline
  shift 3
  deadline=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "$message: the process ended"
    [ $SECONDS -lt $deadline ] || fail "$message within $seconds s"
    sleep 0.05
  done
}

# ---- The JACK server ------------------------------------------------------------------
# A name of its own, so that no other server on the machine is used or
# disturbed; no realtime scheduling, which containers may refuse; and no
# client may start a server of its own.
export JACK_DEFAULT_SERVER="orvalune-jalv-$$"
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
jack_running() { [ "$(jack_wait --server "$JACK_DEFAULT_SERVER" --check 2>/dev/null)" = running ]; }
wait_for 10 "$jackd_pid" "the JACK server did not start" jack_running
echo "--- JACK server $JACK_DEFAULT_SERVER up after $(ms) ms"

# ---- jalv with the editor ---------------------------------------------------------------
"$render" --editor-snapshot "$work/editor.png" --quiet
convert "$work/editor.png" -depth 8 "$work/editor.ppm"

# GTK without a session: no accessibility bus, settings in memory only.
LV2_PATH=$lv2_folder NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  jalv.gtk3 "$plugin" </dev/null >"$work/jalv.log" 2>&1 &
jalv_pid=$!

editor_on_screen() {
  import -window root -depth 8 "$work/screen.ppm" 2>/dev/null &&
    position=$(python3 "$here/find_picture.py" "$work/screen.ppm" "$work/editor.ppm")
}
position=""
wait_for 30 "$jalv_pid" "jalv showed no exact picture of the editor" editor_on_screen
echo "--- the editor's exact picture found at ${position/ /,} on the screen after $(ms) ms"

# ---- jalv quits --------------------------------------------------------------------------
kill -TERM "$jalv_pid"
deadline=$((SECONDS + 10))
while kill -0 "$jalv_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "jalv did not quit within 10 s of SIGTERM"
  sleep 0.05
done
status=0
wait "$jalv_pid" || status=$?
jalv_pid=""
[ "$status" = 0 ] || fail "jalv ended with status $status when it quit"
echo "jalv editor test passed in $(ms) ms"
