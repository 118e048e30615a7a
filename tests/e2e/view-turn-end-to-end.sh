#!/usr/bin/env bash
# The turned painting as a user meets it, on a 1600 x 1000 virtual display: a new painting of
# 800 x 600, turned by a drag of 100 pixels with the rotate tool of the navigation pane, shows its
# paper from one end of its turned height to the other, and View > Reset Rotation leaves no paper
# beyond the unturned painting. Alt with a right-button drag, sent in one burst with the key let
# go at its end, turns the painting: it does not move it. With the pointer resting on the
# painting, the crayon's outline stays centred on it, and nowhere else, through every change of
# the view made without a move: 'd' from the turn, Page Up, '/', Page Up again, 'd' from 300%,
# 'h' held and let go, 'i' (the panes to the other side) twice, Enter (the panes hidden) twice,
# and the crayon picked after a drag of the zoom tool; a click then paints there.
# Usage: PROGRAM [SHOT_FOLDER].
set -euo pipefail

screen_size=1600x1000
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-session.sh"
take_program "$2" "${3:-}"
product="Kostrel 2"

# The first and last rows of a screenshot that show paper (grey 200 or lighter, four pixels or
# more) between the panes at the window's sides, with the menu bar's titles and the navigation
# pane's thumbnail left out: "FIRST LAST", or "none".
paper_rows() { probe rows "$shots/$1.png" 1090x1000+250+0 200 4 590x34+505+0 160x90+720+910; }
# The paper reaches within 45 pixels of the window's top (the menu bar hides the tip) and its
# bottom: the height of 800 x 600 turned by 72 degrees, 946 pixels about the middle row 500.
turned() {
    local first last
    read -r first last <<<"$(paper_rows "$1")"
    [ "$first" != none ] && [ "$first" -le 45 ] && [ "$last" -ge 955 ]
}
# The painting stands unturned at 100% in the middle of the window: rows 200 to 799, none beyond.
unturned() { [ "$(paper_rows "$1")" = "200 799" ]; }
above() { awk "BEGIN { exit !($1 > $2) }"; }
# The pointer rests a moment before the click, so that the program sees it there.
click() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
}
# Out of the way of the painting and the panes.
rest_pointer() { xdotool mousemove 1450 100; }

start_program "^$product - Untitled\$" "$program"
splash_gone "^$product\$"
rest_pointer
shot_settled view-start || fail "the window kept changing"

# Ctrl+N, the size typed into the fields; Enter leaves the height field, a second Enter creates.
key_until view-new ctrl+n 'above "$(changed view-start view-new)" 0.02' ||
    fail "Ctrl+N showed no new-painting pane"
shot_settled view-new || fail "the window kept changing as the pane came"
step "800 x 600 typed, Enter twice"
xdotool type 800
xdotool key Tab
xdotool type 600
xdotool key Return
sleep 0.3
xdotool key Return
shot_until view-made 'unturned view-made' || fail "the new painting shows rows $(paper_rows view-made), not 200 to 799"
shot_settled view-made || fail "the window kept changing after the new painting"

# The rotate tool of the navigation pane, whose button stands at (863, 940), dragged 100 pixels
# to the right over the painting at a hand's pace: 0.2 of a turn.
step "the rotate tool turns the painting"
click 863 940
xdotool mousemove 700 500
sleep 0.2
xdotool mousedown 1
for x in $(seq 710 10 800); do
    xdotool mousemove "$x" 500
    sleep 0.03
done
xdotool mouseup 1
rest_pointer
shot_until view-turned 'turned view-turned' || true
shot_settled view-turned || fail "the window kept changing after the turn"
turned view-turned || fail "the turned painting shows paper only on rows $(paper_rows view-turned)"

# View > Reset Rotation: the View title at (660, 16), the entry at (714, 241) of its menu.
step "View, Reset Rotation"
click 660 16
shot_until view-menu 'above "$(changed view-turned view-menu)" 0' ||
    fail "the View title opened no menu"
shot_settled view-menu || fail "the window kept changing as the menu came"
click 714 241
rest_pointer
shot_until view-reset 'unturned view-reset' || true
shot_settled view-reset || fail "the window kept changing after Reset Rotation"
unturned view-reset || fail "after Reset Rotation paper shows on rows $(paper_rows view-reset), not 200 to 799 alone"

# Alt, the right button, two moves of 50 pixels, the release and Alt let go, in one burst: the
# program reads the moves after the key went up, and still turns by the 100 pixels.
step "Alt with a right-button drag in one burst"
xdotool mousemove 640 380
sleep 0.3
xdotool keydown alt mousedown 3 mousemove 690 380 mousemove 740 380 mouseup 3 keyup alt
rest_pointer
shot_until view-chord 'turned view-chord' || true
shot_settled view-chord || fail "the window kept changing after the chord"
turned view-chord || fail "Alt with the right button did not turn the painting: paper on rows $(paper_rows view-chord)"

# The pixels of a kind within 100 pixels of the window point (X, Y) of a screenshot: "COUNT LEFT
# TOP RIGHT BOTTOM", their bounds in the window, or "0 0 0 0 0". Kinds: dark, grey below 40, as
# the crayon's outline ring draws on the paper; blue, blue above red by 60, as its paint shows.
pixels_about() { probe bounds "$shots/$1.png" 201x201+$(($2 - 100))+$(($3 - 100)) "$4"; }
# centred SHOT X Y KIND SLACK LEAST: LEAST pixels of the kind or more about (X, Y), their bounds
# centred on it to within SLACK pixels.
centred() {
    local count left top right bottom
    read -r count left top right bottom <<<"$(pixels_about "$1" "$2" "$3" "$4")"
    [ "$count" -ge "$6" ] && [ $(((left + right - 2 * $2) ** 2)) -le $((4 * $5 * $5)) ] &&
        [ $(((top + bottom - 2 * $3) ** 2)) -le $((4 * $5 * $5)) ]
}
# Where the pointer rests: on the painting at (700, 450), away from the panes and the painting's
# edges, unless a step puts it elsewhere.
ring_x=700
ring_y=450
# The crayon's ring at 100% has some 130 such pixels; the zoom tool's cursor 20.
ring_at() { centred "$1" "$2" "$3" dark 2 80; }
# changed_beside SHOT SHOT X Y: the mean difference of two screenshots, 0..1, with the square of
# 201 pixels about (X, Y) left out.
changed_beside() { probe difference "$shots/$1.png" "$shots/$2.png" 0x0+0+0 except 201x201+$(($3 - 100))+$(($4 - 100)); }
# outline_stays NAME INPUT [MOVE]: with the pointer resting, the xdotool input changes the window
# from the last step's settled screenshot; once it has settled, the crayon's ring stands centred
# on the pointer. With MOVE, a move of six pixels, after which the ring stands where the pointer
# went, changes nothing on the screen away from the pointer: the ring stood nowhere else. The
# pointer then goes back, where the window shows that settled screenshot again.
outline_stays() {
    step "outline: $1 ($2)"
    local outline_shot="outline-$1" moved
    xdotool $2
    wait_until 'shot_settled "$outline_shot" && [ "$(changed "$outline_last" "$outline_shot")" != 0 ] &&
        ring_at "$outline_shot" $ring_x $ring_y' ||
        fail "$1: the outline is not centred on the pointer: $(pixels_about "$outline_shot" $ring_x $ring_y dark)"
    outline_last=$outline_shot
    [ -n "${3:-}" ] || return 0
    xdotool mousemove $((ring_x + 6)) $ring_y
    shot_until "$outline_shot-moved" 'ring_at "$outline_shot-moved" $((ring_x + 6)) $ring_y' ||
        fail "$1: the outline did not follow a move"
    moved=$(changed_beside "$outline_shot" "$outline_shot-moved" $ring_x $ring_y)
    above 0.000001 "$moved" || fail "$1: a move of the pointer changed the screen away from it (difference $moved)"
    xdotool mousemove $ring_x $ring_y
}

step "outline: the crayon under the resting pointer"
xdotool key minus mousemove $ring_x $ring_y
shot_until outline-rest 'ring_at outline-rest $ring_x $ring_y' ||
    fail "no outline centred on the pointer: $(pixels_about outline-rest $ring_x $ring_y dark)"
shot_settled outline-rest || fail "the window kept changing"
outline_last=outline-rest
outline_stays fit-from-turn "key d" move
outline_stays zoom-200 "key Prior" move
outline_stays half-turn "key slash" move
outline_stays panes-aside "key i"
outline_stays panes-back "key i"
# The pointer goes straight onto the colour pane in the corner, then Enter hides the panes: the
# outline comes to the pointer. The painting, at 200%, covers the window. Enter again brings the
# panes back, and the pointer its resting place.
ring_x=1480
ring_y=880
xdotool mousemove $ring_x $ring_y
shot_until outline-on-pane '! ring_at outline-on-pane 700 450' || fail "the outline stayed on the painting"
shot_settled outline-on-pane || fail "the window kept changing"
outline_last=outline-on-pane
outline_stays panes-hidden "key Return" move
ring_x=700
ring_y=450
xdotool key Return mousemove $ring_x $ring_y
shot_until outline-panes-shown 'ring_at outline-panes-shown $ring_x $ring_y' ||
    fail "the outline did not come back to the painting"
shot_settled outline-panes-shown || fail "the window kept changing as the panes came back"
outline_last=outline-panes-shown
outline_stays zoom-300 "key Prior" move
outline_stays fit-from-300 "key d" move
# While 'h' is held the colour pane takes the pointer's input: the move waits for the key's
# release.
step "outline: h held"
xdotool keydown h
shot_until outline-h-held '[ "$(changed "$outline_last" outline-h-held)" != 0 ] &&
    ring_at outline-h-held $ring_x $ring_y' || fail "h held: the outline is not centred on the pointer"
shot_settled outline-h-held || fail "h held: the window kept changing"
ring_at outline-h-held $ring_x $ring_y || fail "h held: the outline left the pointer"
outline_last=outline-h-held
outline_stays h-released "keyup h" move
# The zoom tool dragged 100 pixels to the right to the resting place, then the crayon picked
# again: its outline comes to the pointer. The pointer rests a moment before the press, so that
# the program sees it there.
step "outline: the zoom tool's drag"
xdotool key z mousemove $((ring_x - 100)) $ring_y
sleep 0.2
xdotool mousedown 1
for x in $(seq $((ring_x - 90)) 10 $ring_x); do
    xdotool mousemove "$x" $ring_y
    sleep 0.03
done
xdotool mouseup 1
outline_stays zoom-tool "key minus" move
# A click without a move paints where the outline stood.
step "outline: a click"
xdotool click 1
rest_pointer
shot_until outline-click 'centred outline-click $ring_x $ring_y blue 4 20' ||
    fail "the click did not paint at the pointer: $(pixels_about outline-click $ring_x $ring_y blue)"

close_program_unsaved
echo "turned view end to end: passed"
