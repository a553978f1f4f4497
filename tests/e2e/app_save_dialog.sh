#!/usr/bin/env bash
# SAVE's dialog as a hand meets it, in the running application on a JACK dummy
# server under Xvfb (no window manager, no native file chooser) with a scratch
# home. No click inside the dialog: it opens with the keys in its name field.
#   - A user preset whose name is longer than what the window shows, loaded
#     from MY PRESETS: SAVE, Return (and Return on the overwrite question)
#     replaces that file; no twin under the cut name appears.
#   - Then in NOCHE and in TAVO: SAVE, a name typed, Return: a file of that
#     name (the proposed name was selected, so the typing replaced it).
#   - An existing preset's name typed without ".brum": the window asks before
#     it replaces the file; Esc keeps the file as it was, Return replaces it.
#
#   tests/e2e/app_save_dialog.sh "/path/to/TAVO BRUM" [screenshot folder]
#
# The screenshots are left in the folder (default: a temporary one, removed).
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_save_dialog.sh <application> [screenshot folder]}"
shots="${2:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run save xdotool jackd jack_wait Xvfb cc import convert
start_session
make_home
presets="$data_folder/Presets"
mkdir -p "$presets"

#---- where things are on the 1000 x 744 design canvas, at 100 % ---------------------
preset_key="368 29"
view_key="964 29"
dialog='Save these settings'
question='REPLACE THE PRESET?'

shoot_screen() { import -window root "$shots/$1.png" 2>>"$work/import.log" || fail "no screenshot $1"; }

# SAVE's right edge on the header's middle row: the first thing left of the
# fixed keys (which begin at 768).
save_edge() {
    shoot_screen header
    convert "$shots/header.png" -crop "460x1+$((ox + 300))+$((oy + 29))" +repage -depth 8 txt:- \
        | sed -n 's/^\([0-9]*\),0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' \
        | sort -rn | awk 'NR == 1 { r = $2; g = $3; b = $4; next }
            { d = ($2 - r) ^ 2 + ($3 - g) ^ 2 + ($4 - b) ^ 2; if (d > 900) { print $1; exit } }'
}

# Sets save_key: SAVE follows the logo, whose width is the skin's font's, so
# it is found once a skin, while no menu is or was open (a closed menu's
# pixels stay on the screen until the window repaints them). The same edge
# twice in a row is a header that is painted and settled. The key is 46 wide.
find_save_key() {
    local edge="" last="" end=$((SECONDS + state_bound))
    while [ "$SECONDS" -lt "$end" ]; do
        edge="$(save_edge)"
        [ -n "$edge" ] && [ "$edge" = "$last" ] && break
        last="$edge"
        edge=""
        sleep 0.1
    done
    [ -n "$edge" ] || fail "no SAVE key on the header"
    save_key="$((300 + edge - 23)) 29"
}

# The .brum files of the Presets folder, one name a line.
preset_files() { find "$presets" -maxdepth 1 -name '*.brum' -printf '%f\n' | sort; }
fail_details() { echo "Presets folder: $(preset_files | tr '\n' '|')"; }

# SAVE pressed; waits until its dialog shows and holds the keys, as a user
# sees it before typing; $1 names its picture.
open_save_dialog() {
    click_at "$save_key"
    wait_until "$state_bound" window_shown "$dialog" || fail "SAVE showed no dialog"
    wait_until "$state_bound" window_focused "$dialog" || fail "SAVE's dialog did not take the focus"
    shoot_screen "$1"
}

# Return in the dialog; when it asks before replacing a file, Return again.
confirm_save() {
    xdotool key Return
    asked_or_closed() { window_shown "$question" || window_gone "$dialog"; }
    wait_until "$state_bound" asked_or_closed || fail "Return neither saved nor asked"
    if window_shown "$question"; then
        wait_until "$state_bound" window_focused "$question" || fail "the overwrite question did not take the focus"
        shoot_screen "$1-question"
        xdotool key Return
    fi
    wait_until "$state_bound" window_gone "$dialog" || fail "the dialog stayed open after Return"
}

#---- a preset of 72 characters, as an earlier session saved it -----------------------
long_name="Harbour Fog at Dawn with the Cold Rain Over the Pier Take Three Final Mx"
[ "${#long_name}" -eq 72 ] || fail "the long name has ${#long_name} characters"
long_file="$presets/$long_name.brum"
cat >"$long_file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<TAVO_BRUM presetName="seed">
  <PARAM id="decay" value="3.5"/>
</TAVO_BRUM>
EOF

write_editor_settings 1
launch_app save
find_save_key

#---- the long preset loaded from MY PRESETS and saved again -------------------------
# The menu opens over the key; Up from nothing highlighted reaches the last
# item, MY PRESETS; Right opens it with its only file highlighted.
click_and_leave "$preset_key"
wait_until "$state_bound" menus_open 1 || fail "the preset key opened no menu"
menu_keys 0 Up Right Return
open_save_dialog long-proposed
confirm_save long
wait_until "$state_bound" grep -q "presetName=\"$long_name\"" "$long_file" \
    || fail "saving the long preset again did not replace its file: $(head -c 300 "$long_file")"
[ "$(preset_files | wc -l)" -eq 1 ] || fail "saving the long preset again wrote a second file"
log "the long preset was saved again into its own file"

#---- a typed name, in each skin -------------------------------------------------------
# TAVO is chosen as the view menu chooses it (Down 2 from nothing
# highlighted), and the application started again in it, where its SAVE key
# can be found on a header no menu has covered.
for skin in NOCHE TAVO; do
    if [ "$skin" = TAVO ]; then
        logo_before="$(canvas_picture "10 8 130 40")"
        click_and_leave "$view_key"
        wait_until "$state_bound" menus_open 1 || fail "the view key opened no menu"
        menu_keys 2 Return
        wait_until "$state_bound" canvas_changed_from "10 8 130 40" "$logo_before" || fail "the view menu's TAVO did not change the logo"
        quit_app save window
        grep -q 'name="skin" val="0"' "$editor_settings" || fail "the view menu did not choose TAVO"
        launch_app save-tavo
        find_save_key
    fi
    typed="Typed In $skin"
    open_save_dialog "dialog-$skin"
    xdotool type --delay 40 "$typed"
    shoot_screen "typed-$skin"
    confirm_save "typed-$skin"
    wait_until "$state_bound" test -f "$presets/$typed.brum" || fail "SAVE in $skin wrote no file named $typed"
    grep -q "presetName=\"$typed\"" "$presets/$typed.brum" || fail "the file $typed does not carry its name"
    log "SAVE in $skin wrote the typed name"
done
[ "$(preset_files | wc -l)" -eq 3 ] || fail "the typed names left other files"

#---- an existing preset's name typed without ".brum" ------------------------------------
# The file gets a mark no save writes; the question must come whichever way
# the name is typed, Esc must keep the mark and Return must write over it.
kept="$presets/$typed.brum"
echo '<!-- kept until replaced -->' >>"$kept"
for answer in Escape Return; do
    open_save_dialog "existing-$answer"
    xdotool type --delay 40 "$typed"
    xdotool key Return
    wait_until "$state_bound" window_shown "$question" || fail "\"$typed\" typed without .brum replaced its file unasked"
    wait_until "$state_bound" window_focused "$question" || fail "the replace question did not take the focus"
    shoot_screen "existing-$answer-question"
    xdotool key "$answer"
    wait_until "$state_bound" window_gone "$question" || fail "$answer did not answer the replace question"
    if [ "$answer" = Escape ]; then
        grep -q 'kept until replaced' "$kept" || fail "Esc on the replace question still replaced the file"
    else
        wait_until "$state_bound" bash -c "! grep -q 'kept until replaced' \"\$1\"" _ "$kept" \
            || fail "Return on the replace question did not replace the file"
    fi
done
[ "$(preset_files | wc -l)" -eq 3 ] || fail "answering the replace question left other files"
log "SAVE asked before it replaced a preset typed without .brum; Esc kept it, Return replaced it"

quit_app save-tavo window
log "PASS: SAVE's dialog takes a typed name, asks before it replaces a file, and saves a long-named preset into its own file"
echo "PASS"
