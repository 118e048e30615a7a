#!/usr/bin/env bash
# Moves the pointer over the test program's painting view on a virtual display with xdotool: the
# crayon's outline ring appears around the pointer and not at its middle; at the smallest zoom
# the plain cursor (an orange square) shows at the pointer instead, and zooming back brings the
# ring again. A ring moved and taken off the painting leaves no trace. Usage: PROGRAM SHOT_FOLDER.
set -euo pipefail

source "$(dirname "$0")/xvfb-session.sh"
program=$2
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
start_program '^Cursor$' "$program"

# A pixel's colour as r,g,b in 0..255.
pixel() { probe rgb "$shots/$1.png" "${2%,*}" "${2#*,}" | tr ' ' ,; }

# The pointer over the backdrop, away from the view, then over the painting's middle (window
# point (180, 130)).
step "the outline ring round the pointer"
xdotool mousemove --window "$window" 10 10
shot_settled away || fail "the window kept changing"
xdotool mousemove --window "$window" 180 130
shot_until outline 'awk "BEGIN { exit !($(changed away outline 100x100+130+80) > 0.01) }"' || true
ring=$(changed away outline 100x100+130+80)
middle=$(changed away outline 5x5+178+128)
awk "BEGIN { exit !($ring > 0.01) }" || fail "no outline around the pointer (difference $ring)"
awk "BEGIN { exit !($middle < 0.001) }" || fail "the outline covers the pointer's middle ($middle)"

# The ring moved twice and then taken off the painting leaves the painting as it was: every
# pixel it covered on the way is drawn again.
step "the moved outline leaves no trace"
xdotool mousemove --window "$window" 190 136
shot_until moved 'awk "BEGIN { exit !($(changed outline moved 120x120+120+70) > 0.001) }"' || true
xdotool mousemove --window "$window" 203 141
shot_until moved2 'awk "BEGIN { exit !($(changed moved moved2 120x120+120+70) > 0.001) }"' || true
xdotool mousemove --window "$window" 10 10
shot_until gone '[ "$(probe differing "$shots/away.png" "$shots/gone.png" 140x140+110+60 0)" = 0 ]' || true
trace=$(probe differing "$shots/away.png" "$shots/gone.png" 140x140+110+60 0)
[ "$trace" = 0 ] || fail "the outline left $trace pixels changed on the painting"

step "the plain cursor at the smallest zoom"
xdotool key z
xdotool mousemove --window "$window" 181 130
shot_until smallest '[ "$(pixel smallest 181,130)" = "255,128,0" ]' || true
plain=$(pixel smallest 181,130)
[ "$plain" = "255,128,0" ] || fail "no plain cursor at the pointer at the smallest zoom (pixel $plain)"

step "zoomed back, the ring again"
xdotool key x
xdotool mousemove --window "$window" 180 130
shot_until back 'awk "BEGIN { exit !($(changed smallest back 100x100+130+80) > 0.01) }" &&
    [ "$(pixel back 180,130)" != "255,128,0" ]' || true
again=$(changed smallest back 100x100+130+80)
awk "BEGIN { exit !($again > 0.01) }" || fail "the outline did not come back ($again)"
[ "$(pixel back 180,130)" != "255,128,0" ] || fail "the plain cursor stayed"

close_program
echo "outline difference $ring (middle $middle), trace $trace, plain cursor $plain, back $again"
