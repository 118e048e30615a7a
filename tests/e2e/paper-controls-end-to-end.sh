#!/usr/bin/env bash
# The paper controls as a user meets them, on a virtual display: the navigation pane's menu opens
# them over a blurred screen; a right press on a canvas preset of the presets folder beside the
# program opens the preset's menu; a click on the preset, a grain from the grain picker and Apply
# give the layer that preset's warm paper, which then covers the painting and the navigation
# pane's thumbnail; on the way, the colour button opens the floating colour with its panel behind
# its colour areas. Apply is double-clicked: the second click, landing on the painting once the
# pane has gone, paints nothing; a click there after the double-click time paints. Usage: PROGRAM
# [SHOT_FOLDER].
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-session.sh"
take_program "$2" "${3:-}"
product="Kostrel 2"
# The program runs from a copy of its folder, so that its presets folder is the script's own.
step "copying the program beside a presets folder of its own"
mkdir -p "$work/program"
cp "$program" "$work/program/"
cp -r "$(dirname "$program")/Resources" "$(dirname "$program")/Canvases" "$work/program/"
program="$work/program/$(basename "$program")"
cd "$work"

# A canvas preset in the presets folder beside the program: a warm paper on the watercolour grain.
mkdir -p "$work/program/Presets"
python3 - "$work/program/Presets/Warm.kcp" <<'PY'
import struct, sys
def line(text): return (text + "\r\n").encode("utf-16-le")
def chunk(tag, payload): return struct.pack("<IQ", tag, len(payload)) + payload
records = [chunk(0, struct.pack("<i", 1)), chunk(1, line("Warm")), chunk(2, line("PP_Watercolour")),
           chunk(3, struct.pack("<I", 0xFFE8B070)), chunk(4, struct.pack("<i", 255))]
records += [chunk(tag, struct.pack("<f", value)) for tag, value in ((5, 0.5), (6, 0.0), (7, 0.8), (8, 0.3), (9, 0.0))]
open(sys.argv[1], "wb").write(line("Kostrel Canvas Preset") + b"".join(records))
PY

above() { awk "BEGIN { exit !($1 > $2) }"; }
pixel() { probe pixel "$shots/$1.png" "$2" "$3"; }
# The mean of a channel over an area of a screenshot, 0..255.
mean() { probe average "$shots/$1.png" "$2" | cut -d' ' -f"$(case $3 in R) echo 1 ;; G) echo 2 ;; B) echo 3 ;; esac)"; }
# The pixels of the paint colour (a blue, #6060FF) in an area of a screenshot, over the warm
# paper: those bluer than red.
painted() { probe pixels "$shots/$1.png" "$2" | awk '$4 > $2 + 25.5 { n++ } END { print n + 0 }'; }
# The menu bar's undo arrow, 160 pixels right of the window's middle, is unlit: nothing to undo.
undo_unlit() { awk "BEGIN { exit !($(probe maxima "$shots/$1.png" 20x20+672+6) < 0.5) }"; }
# The pointer rests a moment before the click, so that the program sees it there.
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# shot_changed NAME BEFORE: screenshots NAME until it differs from BEFORE, then until the window
# settles, so that the next click does not come while a pane fades in or out.
shot_changed() {
    local name=$1 before=$2
    shot_until "$name" '[ "$(changed "$before" "$name")" != 0 ]' || fail "nothing changed after $before"
    shot_settled "$name" || fail "the window kept changing after $before"
}
# warm SHOT [AREA]: the area (the middle of the painting unless given) shows the warm paper.
warm() {
    red=$(mean "$1" "${2:-400x200+300+250}" R)
    blue=$(mean "$1" "${2:-400x200+300+250}" B)
    [ "$red" -gt 200 ] && [ "$blue" -lt 150 ]
}

start_program "^$product - Untitled\$" "$program"
splash_gone "^$product\$"
xdotool mousemove 900 60
shot_settled controls-start || fail "the window kept changing"
step "the navigation pane's menu, then Paper Settings..."
click 554 756
shot_changed controls-menu controls-start
click 640 710
xdotool mousemove 900 60
shot_until controls-shown '[ "$(pixel controls-shown 310 150)" = 404064 ]' || true
shot_settled controls-shown || fail "the window kept changing as the paper controls came"
# The navigation pane's menu ("More...") holds "Paper Settings...", which opens the paper controls.
# The preset panel stands at the top of the stacked panels with its first cell at its corner.
[ "$(pixel controls-shown 310 150)" = 404064 ] || fail "no paper controls after the menu's Paper Settings"
# A right press on the warm preset opens its menu ("Delete Preset") at the pointer, over the bare
# panel right of the cell; Escape closes it again.
step "a right press on the preset opens its menu, Escape closes it"
menu_area=60x25+445+158
xdotool mousemove 377 150
sleep 0.2
xdotool click 3
shot_until controls-preset-menu 'above "$(changed controls-shown controls-preset-menu $menu_area)" 0.05' ||
    fail "a right press on the preset opened no menu"
xdotool key Escape
shot_until controls-menu-closed '[ "$(changed controls-shown controls-menu-closed $menu_area)" = 0 ]' ||
    fail "Escape left the preset's menu open"
# The warm preset, then the texture button's grain picker and its watercolour grain, then Apply.
step "the warm preset, a grain from the grain picker, Apply"
click 377 150
shot_changed controls-preset controls-shown
click 426 519
shot_changed controls-picker controls-preset
click 736 580
shot_changed controls-grain controls-picker
# The colour button's click leaves the floating colour open, centred on the button: its root of
# 236 x 220 at (232, 409). The panel lies behind its spectrum, its greys and its chips, over the
# colour button and the blurred screen alike; Escape closes it and keeps the preset's colour.
step "the paper colour's floating colour has its panel behind the colour areas"
click 350 519
xdotool mousemove 900 60
backed() {
    local at
    for at in "332 495" "273 528" "299 528" "246 460"; do
        [ "$(pixel "$1" $at)" = 404064 ] || return 1
    done
}
shot_until controls-floating 'backed controls-floating' ||
    fail "the floating colour shows no panel between its colour areas: $(for at in "332 495" "273 528" "299 528" "246 460"; do pixel controls-floating $at; done | tr '\n' ' ')"
xdotool key Escape
shot_until controls-floating-closed '[ "$(changed controls-grain controls-floating-closed 236x220+232+409)" = 0 ]' ||
    fail "Escape did not close the floating colour"
# Apply is double-clicked, as a hand makes one click: the second click lands where Apply stood
# once the pane has gone, and paints nothing there.
step "a double click on Apply gives the layer the preset's paper and paints nothing"
xdotool mousemove 622 639
sleep 0.2
xdotool click --repeat 2 --delay 80 1
xdotool mousemove 900 60
shot_until controls-applied 'warm controls-applied' || true
# The warm preset's paper (#E8B070) now covers the painting.
warm controls-applied || fail "the applied paper is not warm (red $red, blue $blue)"
# The navigation pane's thumbnail shows the new paper too.
warm controls-applied 60x40+448+710 || fail "the navigation thumbnail kept the old paper (red $red, blue $blue)"
shot_settled controls-applied || fail "the window kept changing after Apply"
[ "$(painted controls-applied 160x80+542+599)" = 0 ] ||
    fail "the double click on Apply painted where Apply stood ($(painted controls-applied 160x80+542+599) pixels)"
undo_unlit controls-applied || fail "the double click on Apply lit the undo arrow"
# A click there once the double-click time has passed paints.
step "a click on the painting after the double click paints"
sleep 0.5
click 622 639
xdotool mousemove 900 60
shot_until controls-dab '[ "$(painted controls-dab 160x80+542+599)" -gt 100 ]' ||
    fail "a click on the painting after the pane had gone painted nothing"
# The paper change made the painting modified: the save prompt's "n" closes without saving.
close_program_unsaved
echo "paper controls end to end: passed (red $red, blue $blue)"
