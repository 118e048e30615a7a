#!/usr/bin/env bash
# A tracing image that cannot be read when the new painting is made, on a virtual display: a
# painting saved as orig.ptg and changed by a stroke; Ctrl+N, "n" to the save question, Choose
# Image... picks trace.png through a stand-in file dialog, and the file is deleted before Create.
# One error box comes; after Cancel the painting shows its stroke on its paper under its own
# title, Ctrl+S saves it to orig.ptg without asking, Alt+F4 closes without asking, and orig.ptg
# opens again with the stroke. Ctrl+T and Ctrl+I of an image cut off after its header each bring
# the dialog program's box over the window's middle; moved aside, it leaves the painting there as
# it was, not the busy pane nor the progress pane that were up while the image was read.
# Usage: PROGRAM [SHOT_FOLDER].
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-session.sh"
take_program "$2" "${3:-}"
product="Kostrel 2"

use_standin_dialog
: >"$work/zenity.log"

above() { awk "BEGIN { exit !($1 > $2) }"; }
below() { awk "BEGIN { exit !($1 < $2) }"; }
# The band the stroke of drag_stroke paints.
band=500x30+200+385
# The boxes shown so far: SDL's own windows counted as they were closed, and those the stand-in
# dialog program was asked for.
boxes=0
shown_boxes() { echo $((boxes + $(grep -cE -- "--(error|info|warning)" "$work/zenity.log" || true))); }
# close_box TITLE: waits for a box titled TITLE, SDL's window or the stand-in's, and closes SDL's.
close_box() {
    local box=
    wait_until 'grep -qE -- "--title(=| )$1( |\$)" "$work/zenity.log" ||
        { box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$box" ]; }' ||
        fail "no box titled $1"
    if [ -n "$box" ]; then
        probe save root "$shots/tracing-failure-box.png"
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key Return
        wait_gone "^$1\$" || fail "Return left the box up"
        boxes=$((boxes + 1))
    fi
}

start_program "^$product - Untitled\$" "$program"
splash_gone "^$product\$"
xdotool mousemove 1000 740
shot_settled tracing-failure-blank || fail "the window kept changing"
step "Ctrl+S saves orig.ptg, then a stroke"
echo "$work/orig.ptg" >"$work/answer"
press_until ctrl+s 'xdotool search --name "^$product - orig\$" >/dev/null 2>&1' || fail "Ctrl+S did not save orig.ptg"
cp "$work/orig.ptg" "$work/blank.ptg"
drag_stroke
xdotool mousemove 1000 740
shot_until tracing-failure-stroke 'above "$(changed tracing-failure-blank tracing-failure-stroke $band)" 0.05' ||
    fail "the stroke does not show"
shot_settled tracing-failure-stroke || fail "the window kept changing after the stroke"

# Ctrl+N asks about the stroke; "n" brings up the pane, whose size panel stands at the top middle.
key_until tracing-failure-prompt ctrl+n 'above "$(changed tracing-failure-stroke tracing-failure-prompt 1024x768+0+0)" 0' ||
    fail "Ctrl+N showed nothing"
shot_settled tracing-failure-prompt || fail "the window kept changing after Ctrl+N"
step "n to the prompt, waiting for the new-painting pane"
xdotool key n
shot_until tracing-failure-pane '[ "$(probe pixel "$shots/tracing-failure-pane.png" 330 60)" = 404064 ]' ||
    fail "no new-painting pane"
shot_settled tracing-failure-pane || fail "the window kept changing as the pane came"
# Choose Image... names trace.png beside the button.
step "Choose Image... names trace.png"
convert -size 300x200 gradient:red-blue "$work/trace.png"
echo "$work/trace.png" >"$work/answer"
xdotool mousemove 430 153 click 1
xdotool mousemove 1000 740
shot_until tracing-failure-chosen 'above "$(changed tracing-failure-pane tracing-failure-chosen 200x20+515+143)" 0.01' ||
    fail "Choose Image... did not name the image"
shot_settled tracing-failure-chosen || fail "the window kept changing after the choice"

# The image goes before Create: one box, and the pane stays until Cancel.
step "the image gone before Create, the box, then Cancel"
rm "$work/trace.png"
: >"$work/zenity.log"
xdotool mousemove 608 740 click 1
close_box "File Error"
xdotool mousemove 415 740 click 1
xdotool mousemove 1000 740
shot_until tracing-failure-cancelled 'below "$(changed tracing-failure-stroke tracing-failure-cancelled 1024x768+0+0)" 0.01' ||
    fail "after Cancel the painting does not show as it was"
[ "$(shown_boxes)" -eq 1 ] || fail "$(shown_boxes) boxes came, not one: $(cat "$work/zenity.log")"
xdotool search --name "^$product - orig\$" >/dev/null 2>&1 || fail "the painting is no longer titled orig"

# Ctrl+S writes the stroke to orig.ptg without asking; Alt+F4 then closes without asking.
step "Ctrl+S writes orig.ptg without asking"
echo "$work/elsewhere.ptg" >"$work/answer"
: >"$work/zenity.log"
press_until ctrl+s '! cmp -s "$work/orig.ptg" "$work/blank.ptg"' || fail "Ctrl+S did not save to orig.ptg"
grep -q -- "--file-selection" "$work/zenity.log" && fail "Ctrl+S asked for a file: $(cat "$work/zenity.log")"
[ ! -e "$work/elsewhere.ptg" ] || fail "Ctrl+S saved elsewhere"
close_program

start_program "^$product - orig\$" "$program" "$work/orig.ptg"
splash_gone "^$product\$"
xdotool mousemove 1000 740
shot_until tracing-failure-reopened 'below "$(changed tracing-failure-stroke tracing-failure-reopened $band)" 0.01' ||
    fail "orig.ptg opens without the stroke"
shot_settled tracing-failure-reopened || fail "the window kept changing after the start"

# From here the boxes are the desktop's dialog program's own; the file dialog answers the path in
# $work/answer.
cat >"$work/bin/zenity" <<STANDIN
#!/bin/sh
echo "\$@" >>"$work/zenity.log"
case " \$* " in
*--file-selection*)
    cat "$work/answer"
    exit 0 ;;
esac
exec /usr/bin/zenity "\$@"
STANDIN
# moved_box KEYS TITLE NAME: the keys ask for the damaged image, whose box, titled TITLE, comes
# over the window's middle; moved to the window's corner, it leaves the middle drawn as before the
# keys (NAME.png), not with the pane that was up while the image was read. Return closes the box.
moved_box() {
    local box
    step "$1 of an image the program cannot read, then the box moved aside"
    echo "$work/damaged.png" >"$work/answer"
    xdotool key "$1"
    box=$(find_window "^$2\$") || fail "$1 of the damaged image showed no box"
    sleep 0.5
    xdotool windowmove "$box" 0 0
    wait_until '[ "$(xwininfo -id "$box" | awk "/Absolute upper-left Y/ { print \$4 }")" -lt 100 ]' ||
        fail "the box did not move aside"
    shot_settled "$3" || fail "the window kept changing with the box aside"
    [ "$(changed tracing-failure-reopened "$3" 300x140+362+314)" = 0 ] ||
        fail "after $1 the window's middle shows another picture than before it beside the box"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
    wait_gone "^$2\$" || fail "Return left the box up"
}
# A PNG whose rows are cut off after its header: the program cannot read it.
convert -size 600x400 gradient:red-blue "$work/whole.png"
head -c 2000 "$work/whole.png" >"$work/damaged.png"
moved_box ctrl+t "File Error" tracing-failure-tracing-box
moved_box ctrl+i "File Error" tracing-failure-import-box
close_program
echo "tracing failure end to end: passed"
