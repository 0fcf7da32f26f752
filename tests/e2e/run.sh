#!/usr/bin/env bash
# The real program in a virtual X server, looked at from outside: starts Xvfb on a free display,
# starts brusvit on it, waits for its main window, takes a screenshot and checks that the scene
# view shows the editor's picture of the default scene (see scene_view.awk).
# Usage: tests/e2e/run.sh BUILD_DIR. The screenshot and the logs stay in BUILD_DIR/e2e/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: tests/e2e/run.sh BUILD_DIR}
program=$build/src/shell/brusvit
out=$build/e2e
wait_seconds=30

fail() {
    echo "e2e: FAILED: $*" >&2
    exit 1
}

for tool in Xvfb xdotool import convert awk timeout; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
[ -x "$program" ] || fail "no program at $program (configure with -DBRUSVIT_GUI=ON and build)"
mkdir -p "$out"
rm -f "$out"/screen.png "$out"/*.log "$out"/*.txt "$out"/display

xvfb_pid=
program_pid=
stop() {
    local pid
    for pid in "$program_pid" "$xvfb_pid"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
}
trap stop EXIT

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + wait_seconds))
until [ -s "$out/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start; see $out/xvfb.log"
    [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb reported no display within ${wait_seconds} s"
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$out/display")"
echo "e2e: Xvfb on display $DISPLAY"

QT_QPA_PLATFORM=xcb "$program" >"$out/brusvit.log" 2>&1 &
program_pid=$!

window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Брусвит$' 2>/dev/null |
    head -n 1) || true
kill -0 "$program_pid" 2>/dev/null || fail "the program ended at start; see $out/brusvit.log"
[ -n "$window" ] || fail "no visible window named Брусвит within ${wait_seconds} s"

# Keep the pointer off the scene view, where it would highlight what lies under it.
xdotool mousemove 1279 1023

# The first frames may still be on their way: look again until the picture is right or time is up.
deadline=$((SECONDS + wait_seconds))
while :; do
    import -window root "$out/screen.png"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    bounds=$(convert "$out/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 txt:- |
        awk -f "$here/view_bounds.awk")
    if [ -z "$bounds" ]; then
        echo "no area of the scene view's grey (224,224,224) in the window at ${X},${Y}" >"$out/check.txt"
    else
        read -r left top width height <<<"$bounds"
        left=$((X + left))
        top=$((Y + top))
        if [ "$width" -lt 891 ] || [ "$width" -gt 895 ] || [ "$height" -lt 647 ] || [ "$height" -gt 651 ]; then
            echo "the grey area at ${left},${top} is ${width} x ${height} pixels, not the view's 893 x 649" >"$out/check.txt"
        elif convert "$out/screen.png" -crop "893x649+${left}+${top}" +repage -depth 8 txt:- |
            awk -f "$here/scene_view.awk" >"$out/check.txt"; then
            break
        fi
    fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended; see $out/brusvit.log"
    if [ "$SECONDS" -ge "$deadline" ]; then
        cat "$out/check.txt" >&2
        fail "the screen does not show the default scene; the screenshot is $out/screen.png"
    fi
    sleep 1
done

echo "e2e: scene view at ${left},${top}"
cat "$out/check.txt"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended; see $out/brusvit.log"
echo "e2e: passed (screenshot in $out/screen.png)"
