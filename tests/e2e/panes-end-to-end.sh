#!/usr/bin/env bash
# The update pane and the progress pane of the program on a virtual display, driven with xdotool.
# The program is copied into a folder of its own beside a copy of the Resources folder whose
# string table points the update manifest (0xB2D05E47) at an nginx on the loopback: Ctrl+U shows
# the checking text, then the manifest's title and notes; with nginx stopped it shows the failure
# text where the checking text stood, and its Web button opens the download page; Ctrl+S on a
# large painting opened from its file shows the progress pane with a percentage while it saves,
# and the pane is gone afterwards. While the save lasts the window answers the window manager's
# ping, played by a stand-in, draws again what another window uncovers, and drops what the hand
# does: a drag across the painting paints nothing.
# Usage: PROGRAM PAINTING_MAKER RESOURCES TRFC STRINGS_SOURCE WM_PING SHOT_FOLDER.
set -euo pipefail

source "$(dirname "$0")/xvfb-session.sh"
program=$2
maker=$3
resources=$4
trfc=$5
strings=$6
pinger=$7
shots=${8:-$(mktemp -d)}
mkdir -p "$shots"
nginx=
trap '[ -n "$nginx" ] && kill "$nginx" 2>/dev/null; cleanup' EXIT

step "copying the program beside a string table of its own, starting nginx"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/app" "$work/web" "$work/nginx" "$work/config"
cp "$program" "$work/app/kostrel"
cp "$maker" "$work/app/kostrel_painting_maker"
cp -r "$resources" "$work/app/Resources"
sed "s#^0xB2D05E47 .*#0xB2D05E47 \"update.manifest\" \"127.0.0.1:$port|/updates/manifest.txt\"#" "$strings" \
    >"$work/strings.src"
grep -q "127.0.0.1:$port" "$work/strings.src" || fail "the manifest address was not replaced"
"$trfc" "$work/strings.src" "$work/app/Resources/system.tsf" || fail "the string table did not compile"

mkdir -p "$work/web/updates"
printf '*2.5\r\n+https://kostrel.example.org/releases/2.5\r\n+Wet-in-wet watercolour for the oil brush.\r\n+Important: the paper library moved{https://kostrel.example.org/papers}\r\nBrushes:Oil|0307%%oil.txt\r\n' \
    >"$work/web/updates/manifest.txt"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 16; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/web;
  }
}
CONF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>"$work/nginx/stderr" &
nginx=$!
wait_until 'curl -sf "http://127.0.0.1:$port/updates/manifest.txt" >/dev/null 2>&1 ||
    python3 -c "import socket; socket.create_connection((\"127.0.0.1\", $port), 0.2).close()" 2>/dev/null' ||
    fail "nginx did not answer"

# The painting is large enough, and traced over a grainy photograph whose encoding takes a while,
# that its save lasts seconds, however fast the machine: the frames taken beside a loaded
# machine's other work see the progress pane, and the hand and another window have the time to
# act meanwhile.
step "making a traced painting of 8000 x 6000, starting the program on it"
"$work/app/kostrel_painting_maker" "$work/painting.ptg" 8000 6000 traced >"$work/stdout" 2>"$work/stderr" ||
    fail "the painting was not made"
[ -s "$work/painting.ptg" ] || fail "the painting maker wrote no file"
# The stand-in desktop opener notes the addresses the program opens.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
echo "\$@" >>"$work/xdg-open.log"
STANDIN
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:$PATH" "$work/app/kostrel" "$work/painting.ptg" >"$work/stdout" 2>"$work/stderr" &
pid=$!

# The main window is titled with the painting's name once the painting is open.
window=$(find_window '^Kostrel 2 - painting') ||
    fail "no main window with the painting appeared"
# The splash stays up for a while after the window came.
splash_gone '^Kostrel 2$'
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The share of pixels in an area close to a colour (#RRGGBB).
share() { probe marked "$shots/$1.png" "$2" "${4:-12}" "${3#\#}"; }
above() { awk "BEGIN { exit !($1 > $2) }"; }

shot_settled start || fail "the window kept changing"
# The update pane: checking first, the report a second after the answer.
# The checking text stays at least a second before the report replaces it. The program runs a
# tenth of a second at a time and is stopped while each look is taken, however long a loaded
# machine takes over it: the first look that shows the pane comes at most a tenth of a second
# after it showed, and is the checking shot. Ctrl+U goes again while no pane shows after fifty
# looks: a key that comes while the program still starts up is not taken.
checking_shot() {
    local shown=
    xdotool key --window "$window" ctrl+u
    for _ in $(seq 50); do
        sleep 0.1
        kill -STOP "$pid"
        probe save "window:$window" "$shots/checking.png" 2>/dev/null &&
            above "$(share checking 480x240+300+240 "#E6E6F0" 4)" 0.15 && shown=1
        kill -CONT "$pid"
        [ -z "$shown" ] || return 0
    done
    return 1
}
step "Ctrl+U: the update pane checking, then its report"
wait_until checking_shot || true
shot_until report 'above "$(share report 480x240+300+240 "#DDE79E" 4)" 0.02' || true
# The pane is centred 31 to the right of the window's centre. Its text card is light; the
# headline's band glows green (#D3E842 at 120 over the card) for a newer release and red
# (#E85942) for a failure.
pane=480x240+300+240
card=$(share checking "$pane" '#E6E6F0' 4)
above "$card" 0.15 || fail "no update pane in the checking shot (light share $card)"
green='#DDE79E'
red='#E7A49E'
checking_glow=$(share checking "$pane" "$green" 4)
above 0.002 "$checking_glow" || fail "the checking text glows (share $checking_glow)"
newer=$(share report "$pane" "$green" 4)
above "$newer" 0.02 || fail "the report shows no newer release (glow share $newer)"
diff_text=$(changed checking report 380x150+320+305)
above "$diff_text" 0.002 || fail "the report did not replace the checking text (difference $diff_text)"
xdotool key --window "$window" Escape
shot_until closed 'above 0.02 "$(share closed "$pane" "#E6E6F0" 4)"' || fail "Escape left the update pane up"

# With the server gone the check fails. The window is dumped from the key until the failure
# shows, and the last dump before it is the checking pane settled in its place: the failure
# takes that place, without a jump.
kill "$nginx"
wait "$nginx" 2>/dev/null || true
nginx=
step "Ctrl+U with the server gone"
failing_shots() {
    local dump=0 deadline=$((SECONDS + $(waiting)))
    rm -f "$work"/failing-*.ppm
    xdotool key --window "$window" ctrl+u
    while [ "$SECONDS" -lt "$deadline" ]; do
        dump=$((dump + 1))
        probe save "window:$window" "$work/failing-$(printf %04d "$dump").ppm" 2>/dev/null || true
        if [ $((dump % 10)) -eq 0 ]; then
            probe save "$work/failing-$(printf %04d "$dump").ppm" "$shots/failed.png" 2>/dev/null &&
                above "$(share failed "$pane" "#E7A49E" 4)" 0.02 && return 0
        fi
        sleep 0.03
    done
    return 1
}
failing_shots || fail "Ctrl+U with the server gone showed no failure"
shot_until failed 'above "$(share failed "$pane" "#E7A49E" 4)" 0.02' || true
for dump in $(ls -r "$work"/failing-*.ppm); do
    probe save "$dump" "$shots/failing.png" 2>/dev/null || continue
    above 0.002 "$(share failing "$pane" "#E7A49E" 4)" && above "$(share failing "$pane" "#E6E6F0" 4)" 0.15 && break
done
above "$(share failing "$pane" "#E6E6F0" 4)" 0.15 || fail "no checking pane before the failure"
# The first row of the pane's panel down the column at x 500. The reader reads to the end: one
# that ended early would fail the command on a broken pipe.
pane_top() {
    probe pixels "$shots/$1.png" 1x300+500+150 |
        awk '!top && $2 > 56 && $2 < 72 && $3 > 56 && $3 < 72 && $4 > 92 && $4 < 108 { top = NR + 149 }
            END { if (top) print top }'
}
checking_top=$(pane_top failing)
failed_top=$(pane_top failed)
[ -n "$checking_top" ] && [ "$checking_top" = "$failed_top" ] ||
    fail "the failure moved the pane from row ${checking_top:-none} to row ${failed_top:-none}"
failed_glow=$(share failed "$pane" "$red" 4)
above "$failed_glow" 0.02 || fail "the failure shows no red glow (share $failed_glow)"
failed_green=$(share failed "$pane" "$green" 4)
above 0.002 "$failed_green" || fail "the failure still shows the report's glow (share $failed_green)"
diff_failed=$(changed report failed 380x150+320+305)
above "$diff_failed" 0.002 || fail "the failure looks like the report (difference $diff_failed)"
# The Web button, at the right of the pane 96 rows below the root's top (the panel begins 14
# rows below it), opens the download page the program knows.
step "the Web button after the failure"
xdotool mousemove 746 $((failed_top - 14 + 116)) click 1
wait_until 'grep -q "^https://kostrel.example.org/download/\$" "$work/xdg-open.log" 2>/dev/null' ||
    fail "the Web button after the failure opened nothing, or another address: $(cat "$work/xdg-open.log" 2>/dev/null)"
xdotool key --window "$window" Escape
shot_until failed-closed 'above 0.02 "$(share failed-closed "$pane" "#E6E6F0" 4)"' || fail "Escape left the update pane up"

# The progress pane while the painting saves. The pane is 220 x 94, centred in the 1024 x 768
# window, its bar's track at (22, 52) of it; its panel is #404064 and the bar the accent colour
# running from deep to light. The pane's area is taken as fast as it comes, from before the key
# until a second after the file was written (a few seconds under the sanitizers), and looked at
# afterwards.
# A stroke changes the painting, so that Ctrl+S has something to save; it is drawn at a hand's
# pace.
step "a stroke, then Ctrl+S with the progress pane's frames taken"
xdotool mousemove 300 600 mousedown 1
for x in $(seq 300 40 700); do
    xdotool mousemove "$x" 620
    sleep 0.02
done
xdotool mouseup 1
xdotool mousemove 1000 20
shot_until idle 'above "$(changed failed-closed idle 440x60+280+590)" 0' || fail "the stroke does not show"
shot_settled idle || fail "the window kept changing after the stroke"
mkdir -p "$work/frames"
written() { stat -c '%i %y' "$work/painting.ptg"; }
before=$(written)
( for i in $(seq -w 2000); do
      probe save "window:$window" "$work/frames/$i.ppm" 220x94+402+337 2>/dev/null || true
      [ -e "$work/frames/stop" ] && break
  done ) &
frames=$!
# The share of a frame's area close to a colour.
frame_share() { probe marked "$1" "$2" "$4" "${3#\#}"; }
# Whether the last frame taken shows no pane.
no_pane() {
    local last share
    last=$(find "$work/frames" -name '*.ppm' | sort | tail -2 | head -1)
    [ -n "$last" ] && share=$(frame_share "$last" 220x94+0+0 '#404064' 12) && [ -n "$share" ] && ! above "$share" 0.2
}
# Whether the last frame taken shows the pane.
pane_up() {
    local last share
    last=$(find "$work/frames" -name '*.ppm' | sort | tail -2 | head -1)
    [ -n "$last" ] && share=$(frame_share "$last" 220x94+0+0 '#404064' 12) && [ -n "$share" ] && above "$share" 0.2
}
# The frames start before the key, and the stand-in window manager pings the window every tenth of
# a second from then on until the save is over.
sleep 0.2
"$pinger" "$window" "$work/saved" 100 >"$work/ping" &
pinging=$!
saving_from=${EPOCHREALTIME/./}
press_until "--window $window ctrl+s" 'pane_up || [ "$(written)" != "$before" ]' || true
step "a drag across the painting, and a window shown over it and taken away, while the painting saves"
xdotool mousemove 300 500 mousedown 1 mousemove 420 500 mousemove 560 505 mousemove 700 510 mouseup 1 mousemove 1000 20
[ "$(written)" = "$before" ] || fail "the save ended before the drag: the painting saved too fast for this test"
xlogo -geometry 200x150+100+100 >/dev/null 2>&1 &
logo=$!
wait_until 'xdotool search --onlyvisible --name "^xlogo\$" >/dev/null 2>&1' || fail "the covering window did not show"
kill "$logo"
wait "$logo" 2>/dev/null || true
# The uncovered part shows again what it showed before the save, while the save goes on.
wait_until '[ "$(probe difference "$shots/idle.png" "window:$window" 200x150+100+100)" = 0 ]' ||
    fail "the part another window uncovered was not drawn again during the save"
[ "$(written)" = "$before" ] || fail "the save ended before the uncovered part was looked at"
probe save "window:$window" "$shots/uncovered.png"
wait_until '[ "$(written)" != "$before" ]' || fail "the painting was not saved"
saving_took=$(((${EPOCHREALTIME/./} - saving_from) / 1000))
touch "$work/saved"
# The frames go on for a second after the file was written, and until they show the pane gone.
sleep 1
wait_until no_pane || true
touch "$work/frames/stop"
wait "$frames" || true
wait "$pinging" || fail "the stand-in window manager failed"
read -r _ sent _ answered _ longest <"$work/ping" || fail "the stand-in window manager printed nothing"
# A window that answers only once the save is over keeps its first ping waiting the whole save;
# one that answers while it works, a fraction of it, however fast the machine.
[ $((2 * longest)) -lt "$saving_took" ] ||
    fail "a ping waited $longest ms for its answer while the save took $saving_took ms"
shot_settled saved-drag || fail "the window kept changing after the save"
drag_left=$(changed idle saved-drag 440x60+280+470)
[ "$drag_left" = 0 ] || fail "the drag made during the save painted (difference $drag_left)"
seen=
filled=
gone=
step "looking at the frames"
for frame in "$work"/frames/*.ppm; do
    panel=$(frame_share "$frame" 220x94+0+0 '#404064' 12) || continue
    if above "$panel" 0.2; then
        [ -n "$seen" ] || seen=$frame
        if [ -z "$filled" ] && above "$(frame_share "$frame" 108x12+26+57 '#E0A050' 20)" 0.1; then
            filled=$frame
        fi
    elif [ -n "$seen" ]; then
        gone=$frame
        break
    fi
done
[ -n "$seen" ] || fail "no progress pane while the painting saved" \
    "($(find "$work/frames" -name '*.ppm' | wc -l) frames taken)"
[ -n "$gone" ] || fail "the progress pane stayed after the save"
probe save "$seen" "$shots/saving-start.png"
# A save that ends within the pane's 200 ms show delay sends it no update, so the bar stays
# empty on a fast machine: its growth is kept when a slower run shows it.
[ -z "$filled" ] || probe save "$filled" "$shots/saving-bar.png"
probe save "$gone" "$shots/saved.png"
seen=$(basename "$seen" .ppm)
filled=${filled:+$(basename "$filled" .ppm)}

close_program
echo "update pane: card $card, newer glow $newer, report change $diff_text, failure change $diff_failed" \
     "(failure glow $failed_glow); progress pane from shot $seen, bar in shot ${filled:-none};" \
     "$sent pings answered during the save of $saving_took ms, the longest after $longest ms"
