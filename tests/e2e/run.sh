#!/usr/bin/env bash
# The real program in a virtual X server, driven and looked at from outside. Starts Xvfb on a
# free display and brusvit on it, waits for the main window, and checks from screenshots that
# the scene view shows the editor's picture of the default scene (scene_view.awk). Then opens
# the about, options and connect dialogs through the keyboard and the menus, checks that each
# appears (the about box hiding the main window) and that closing it brings the main window
# back, and that OK in the connect dialog at radius 3 leaves the block without links. Then
# undoes and redoes that through Ctrl+Z and Ctrl+Y, plays, pauses with the space key (the
# picture holds still) and steps with the period key (it moves), and kills the program with an
# unsaved design: started again, it offers the design back, and Return restores it. Last it
# builds a leg beside the block, copies it with the selection tool, pastes and mirrors it, reads
# the result back from the recovery file and plays it.
# Usage: tests/e2e/run.sh BUILD_DIR. Screenshots and logs stay in BUILD_DIR/e2e/.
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
rm -f "$out"/*.png "$out"/*.log "$out"/*.txt "$out"/display

xvfb_pid=
program_pid=
watchdog_pid=
stop() {
    local pid
    if [ -n "$watchdog_pid" ]; then
        # Its sleep too, which would otherwise hold the output open until it ends.
        pkill -P "$watchdog_pid" 2>/dev/null || true
        kill "$watchdog_pid" 2>/dev/null || true
    fi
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
trap 'exit 1' TERM

program_alive() {
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended; see $out/brusvit.log"
}

# The id of the visible window whose name matches, or nothing.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }

# Waits until a window matching the name is visible (or, with "gone", no longer is).
wait_window() {
    local name=$1 state=${2:-shown} deadline=$((SECONDS + 10))
    while :; do
        local id
        id=$(visible_window "$name")
        if [ "$state" = shown ] && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        [ "$state" = gone ] && [ -z "$id" ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Screenshots until the scene view shows the default block as scene_view.awk expects (its
# argument: links=drawn or links=none), for at most wait_seconds. Sets view_left and view_top.
check_scene_view() {
    local links=$1 shot=$2 deadline=$((SECONDS + wait_seconds)) bounds width height
    while :; do
        import -window root "$shot"
        eval "$(xdotool getwindowgeometry --shell "$window")"
        bounds=$(convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -depth 8 txt:- |
            awk -f "$here/view_bounds.awk")
        if [ -z "$bounds" ]; then
            echo "no area of the scene view's grey (224,224,224) in the window at ${X},${Y}" >"$out/check.txt"
        else
            read -r view_left view_top width height <<<"$bounds"
            view_left=$((X + view_left))
            view_top=$((Y + view_top))
            if [ "$width" -lt 891 ] || [ "$width" -gt 895 ] || [ "$height" -lt 647 ] ||
                [ "$height" -gt 651 ]; then
                echo "the grey area at ${view_left},${view_top} is ${width} x ${height} pixels," \
                    "not the view's 893 x 649" >"$out/check.txt"
            elif convert "$shot" -crop "893x649+${view_left}+${view_top}" +repage -depth 8 txt:- |
                awk -v "links=$links" -f "$here/scene_view.awk" >"$out/check.txt"; then
                echo "e2e: scene view at ${view_left},${view_top}: $(cat "$out/check.txt")"
                return 0
            fi
        fi
        program_alive
        if [ "$SECONDS" -ge "$deadline" ]; then
            cat "$out/check.txt" >&2
            fail "the screen does not show the default scene ($links); see $shot"
        fi
        sleep 1
    done
}

# Opens the menu that stands `lefts` places left of the first one (wrapping round: 1 is the
# last menu) and chooses its first item, until a window named `name` shows. Prints its id.
open_from_menu() {
    local lefts=$1 name=$2 attempt id
    for attempt in 1 2 3 4 5; do
        timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key Escape Escape
        sleep 0.2
        xdotool key alt
        sleep 0.3
        for _ in $(seq "$lefts"); do xdotool key Left; done
        xdotool key Down
        sleep 0.3
        xdotool key Return
        if id=$(wait_window "$name"); then
            echo "$id"
            return 0
        fi
        program_alive
    done
    fail "no window named $name after choosing it from the menu five times"
}

expect_size() {
    local id=$1 what=$2 size=$3
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "${WIDTH}x${HEIGHT}" = "$size" ] || fail "$what is ${WIDTH}x${HEIGHT}, not $size"
    import -window "$id" "$out/$what.png"
}

# Closes a dialog with Esc and checks that it goes and the main window is shown again.
close_with_escape() {
    local id=$1 name=$2
    timeout 5 xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key Escape
    wait_window "$name" gone || fail "$name is still shown after Esc"
    wait_window '^Брусвит$' >/dev/null || fail "the main window is not back after $name closed"
}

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

# Every wait below is bounded; should something still hang, ending the X server makes every
# client on it fail at once.
(
    sleep 240
    echo "e2e: FAILED: no result after 240 s" >&2
    kill "$xvfb_pid" 2>/dev/null
    kill -TERM $$ 2>/dev/null
) &
watchdog_pid=$!

# The program keeps its recovery file in a state folder of this run's own, and its settings (the
# track) in a config folder of its own, so that the user's choices never reach the run.
export XDG_STATE_HOME="$(cd "$out" && pwd)/state"
rm -rf "$XDG_STATE_HOME"
export XDG_CONFIG_HOME="$(cd "$out" && pwd)/config"
rm -rf "$XDG_CONFIG_HOME"

start_program() {
    QT_QPA_PLATFORM=xcb "$program" >>"$out/brusvit.log" 2>&1 &
    program_pid=$!
}

start_program
window=$(timeout "$wait_seconds" xdotool search --sync --onlyvisible --name '^Брусвит$' 2>/dev/null |
    head -n 1) || true
program_alive
[ -n "$window" ] || fail "no visible window named Брусвит within ${wait_seconds} s"

# Keep the pointer off the scene view, where it would highlight what lies under it.
xdotool mousemove 1279 1023
check_scene_view drawn "$out/screen.png"

# Помощь (the last menu) -> "О программе Брусвит...": the main window hides while it is open.
about=$(open_from_menu 1 '^About Брусвит$')
expect_size "$about" about 373x233
[ -z "$(visible_window '^Брусвит$')" ] || fail "the main window is still shown with the about box"
close_with_escape "$about" '^About Брусвит$'
echo "e2e: the about box hid the main window and brought it back on Esc"

# Вид -> "Параметры...": the main window stays shown.
options=$(open_from_menu 2 '^Пераметры$')
expect_size "$options" options 286x200
[ -n "$(visible_window '^Брусвит$')" ] || fail "the main window is hidden with the options dialog"
close_with_escape "$options" '^Пераметры$'
echo "e2e: the options dialog opened and closed on Esc"

# Функции -> "Соединить точки в радиусе": OK at the initial radius 3 links no two points of the
# block, which are 5 units apart.
connect=$(open_from_menu 3 '^Соединение точек в радиусе$')
expect_size "$connect" connect 547x70
xdotool mousemove --window "$connect" 504 52 click 1
wait_window '^Соединение точек в радиусе$' gone || fail "the connect dialog is still shown after OK"
wait_window '^Брусвит$' >/dev/null || fail "the main window is not back after the connect dialog"
# Hovering a point and leaving it redraws the view.
xdotool mousemove "$((view_left + 38))" "$((view_top + 36))"
sleep 0.3
xdotool mousemove "$((view_left + 600))" "$((view_top + 400))"
sleep 0.3
xdotool mousemove 1279 1023
check_scene_view none "$out/connected.png"
echo "e2e: OK at radius 3 removed every link of the block"

# Keys go to the main window with the pointer away from the view.
press() {
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key "$@"
    sleep 0.5
}

press ctrl+z
check_scene_view drawn "$out/undone.png"
echo "e2e: Ctrl+Z brought the links back"
press ctrl+y
check_scene_view none "$out/redone.png"
echo "e2e: Ctrl+Y removed them again"

# Play needs a link: the block gets its links back for the animation.
press ctrl+z
check_scene_view drawn "$out/undone-again.png"

# The scene view's pixels as one checksum.
view_sum() {
    import -window root "$out/play.png"
    convert "$out/play.png" -crop "893x649+${view_left}+${view_top}" +repage rgb:- | md5sum
}
# Paused while the block still falls, so that one tick moves it by several pixels.
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key F5
sleep 0.4
xdotool key space
sleep 0.5
paused=$(view_sum)
sleep 1
[ "$(view_sum)" = "$paused" ] || fail "the picture moved while paused"
press period
[ "$(view_sum)" != "$paused" ] || fail "the period key did not step the paused animation"
stepped=$(view_sum)
press space
sleep 1
[ "$(view_sum)" != "$stepped" ] || fail "the space key did not resume the animation"
press F5
echo "e2e: space paused and resumed the animation, the period key stepped it"

# The design without links again, unsaved: within two seconds it is in the recovery file. A
# killed program offers it at the next start.
press ctrl+y
check_scene_view none "$out/unsaved.png"
sleep 3
ls "$XDG_STATE_HOME"/brusvit/recovery-*.sv2 >/dev/null 2>&1 || fail "no recovery file was written"
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
start_program
deadline=$((SECONDS + wait_seconds))
question=
while [ -z "$question" ]; do
    for id in $(xdotool search --onlyvisible --name '^Брусвит$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "$WIDTH" -lt 700 ] && question=$id
    done
    program_alive
    [ "$SECONDS" -lt "$deadline" ] || fail "no question about the unsaved design after a restart"
    sleep 0.2
done
import -window "$question" "$out/question.png"
timeout 5 xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key Return
window=
deadline=$((SECONDS + 10))
while [ -z "$window" ]; do
    for id in $(xdotool search --onlyvisible --name '^Брусвит$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "$WIDTH" -ge 700 ] && window=$id
    done
    [ "$SECONDS" -lt "$deadline" ] || fail "the main window is not back after the question"
    sleep 0.2
done
xdotool mousemove 1279 1023
check_scene_view none "$out/recovered.png"
echo "e2e: after a kill the next start offered the unsaved design and restored it"

# A leg of three points and two links beside the block, copied with the selection tool,
# pasted elsewhere and mirrored; the recovery file then holds the design as a save would.
at_cell() {
    local x y
    x=$(awk -v c="$1" 'BEGIN { printf "%d", c * 6.87 }')
    y=$(awk -v c="$2" 'BEGIN { printf "%d", c * 6.49 }')
    xdotool mousemove "$((view_left + x))" "$((view_top + y))"
    sleep 0.2
}
# The points of the recovery file, one "X Y" line each (every slot holds a single and padding).
recovered_points() {
    local file
    file=$(ls -t "$XDG_STATE_HOME"/brusvit/recovery-*.sv2 | head -n 1)
    od -An -v -tf4 -w8 "$file" | awk 'NR == 1 { last = $1 } NR > 3 && NR <= 3 + 2 * (last + 1) {
        v[NR] = $1 } END { for (i = 4; i <= 3 + 2 * (last + 1); i += 2) print v[i], v[i + 1] }'
}
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 3
points_before=$(recovered_points | wc -l)
for cell in "100.5 20.5" "104.5 20.5" "102.5 26.5"; do
    at_cell $cell
    xdotool click 1
    sleep 0.2
done
xdotool click 3 # ends the chain
sleep 0.3
# The selection tool's key and keys of its commands reach it with the pointer over the view.
at_cell 60.5 60.5
xdotool key s
sleep 0.3
at_cell 97.5 15.5
xdotool mousedown 1
at_cell 103.5 22.5
at_cell 107.5 29.5
xdotool mouseup 1
sleep 0.3
xdotool key ctrl+c
at_cell 80.5 40.5
xdotool key ctrl+v
sleep 0.3
# Правка, then up from its first item round to Отразить по горизонтали, sixth from the end.
xdotool key alt
sleep 0.3
xdotool key Right Down
sleep 0.3
xdotool key Up Up Up Up Up Up Return
sleep 3
recovered_points >"$out/leg.txt"
[ "$(wc -l <"$out/leg.txt")" -eq "$((points_before + 6))" ] ||
    fail "the design has $(wc -l <"$out/leg.txt") points, not the block's $points_before and two legs"
expected_leg=$(printf '%s\n' "100.5 20.5" "104.5 20.5" "102.5 26.5" "84.5 40.5" "80.5 40.5" "82.5 46.5")
[ "$(tail -n 6 "$out/leg.txt")" = "$expected_leg" ] ||
    fail "the leg and its mirrored copy are not where they belong; see $out/leg.txt"
echo "e2e: a leg was built, copied, pasted at the pointer and mirrored"
xdotool mousemove 1279 1023
press F5
sleep 0.5
played=$(view_sum)
sleep 1
[ "$(view_sum)" != "$played" ] || fail "the design with the mirrored leg does not play"
press F5
echo "e2e: the design with the mirrored leg played"

program_alive
echo "e2e: passed (screenshots in $out)"
