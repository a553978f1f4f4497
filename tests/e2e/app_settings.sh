#!/usr/bin/env bash
# Settings files the application could not read, and a quit on a full disk.
# Unreadable settings once meant no window, ever (the framework's reader
# looped, crashed or crawled on them), and quitting with a few KB left on the
# disk truncated the shell's settings and put the stump over the good file.
#
# 1. The shell's file holds an instruction that looped the old reader, the
#    editor's 50,000 keys: the window comes, the terminal names where the
#    shell's file went, the status line names both files (it showed only the
#    shell's, half as long), both files are kept beside themselves byte for
#    byte, and the quit writes a new readable file.
# 2. The shell's file is a FIFO: the window comes, the FIFO is moved aside;
#    the temporary files killed saves left beside both settings files (an
#    hour old) are gone, another program's in ~/.config is not.
# 3. (needs root to mount a small tmpfs) ~/.config nearly full: the quit
#    cannot save, says so and why in the terminal, and the old file is kept
#    whole.
#
#   tests/e2e/app_settings.sh "/path/to/TAVO BRUM" /path/to/standalone_state [screenshot folder]
#
# Every process started here is stopped by its PID on the way out.
set -uo pipefail

app="${1:?usage: app_settings.sh <application> <standalone_state tool>}"
state_tool="${2:?usage: app_settings.sh <application> <standalone_state tool>}"
shots="${3:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/common.sh"
prepare_run settings jackd jack_wait Xvfb cc xdotool cmp import convert
start_session
mounted=""
trap '[ -n "$mounted" ] && umount -l "$mounted" 2>/dev/null; stop_session' EXIT

make_home 1

# The kept copy of $1 (a file of the name plus ".unreadable-<date>-<time>").
kept_copy() { ls -d "$1".unreadable-* 2>/dev/null | head -n 1; }

# How wide the status line's text is in the screenshot $1 (at 100 %, the
# muted input's 30-unit banner above the editor): the middle 540 units of its
# strip (the preset arrow and the RANDOM key reach into the ends), the light
# text kept and the dark background trimmed away.
status_width() {
    convert "$shots/$1.png" -crop "540x13+234+109" +repage -colorspace gray -threshold 40% -trim -format '%w' info:
}

#---- 1. unreadable contents -----------------------------------------------------
printf '<PROPERTIES><?x?>b</PROPERTIES>' >"$shell_settings"
{
    echo '<PROPERTIES>'
    for _ in $(seq 50000); do echo '<VALUE name="k" val="1"/>'; done
    echo '</PROPERTIES>'
} >"$editor_settings"
cp "$shell_settings" "$work/shell-original"
cp "$editor_settings" "$work/editor-original"

launch_app unreadable
shell_kept="$(kept_copy "$shell_settings")"
editor_kept="$(kept_copy "$editor_settings")"
[ -n "$shell_kept" ] || fail "the shell's unreadable settings were not kept beside themselves"
[ -n "$editor_kept" ] || fail "the editor's unreadable settings were not kept beside themselves"
cmp -s "$shell_kept" "$work/shell-original" || fail "the shell's kept settings differ from the original"
cmp -s "$editor_kept" "$work/editor-original" || fail "the editor's kept settings differ from the original"
grep -qF "it was moved to $shell_kept" "$work/app-unreadable.log" \
    || fail "the terminal did not say where the shell's settings went"
# Both reports fill the strip (the shell's alone took some 370 of these 540 units),
# once the status line shows them.
names_both() { shoot both-unreadable && width="$(status_width both-unreadable)" && [ "${width:-0}" -gt 500 ]; }
wait_until "$state_bound" names_both || fail "the status line's text is $width units wide: it does not name both settings files"
quit_app unreadable TERM
"$state_tool" show "$shell_settings" >"$work/saved.xml" 2>"$work/tool.log" \
    || fail "the quit wrote no readable settings after the unreadable ones"
grep -q '^<TAVO_BRUM ' "$work/saved.xml" || fail "the new settings carry no state of ours"
log "unreadable settings: window shown, both files kept byte for byte, new settings written"

#---- 2. a FIFO behind the shell's settings name ---------------------------------
rm -f "$shell_settings".unreadable-*
mkfifo "$shell_settings.fifo" && mv "$shell_settings.fifo" "$shell_settings.new" && mv -f "$shell_settings.new" "$shell_settings"
[ -p "$shell_settings" ] || fail "could not put a FIFO at the settings' name"
left_behind=("$home/.config/.TAVO BRUM.settings.saving-0123abcd" "$home/.config/Quillmoor/TAVO BRUM_temp7f3e21.settings")
not_ours="$home/.config/.other.conf.saving-0123abcd"
for f in "${left_behind[@]}" "$not_ours"; do echo partial >"$f" && touch -d '1 hour ago' "$f"; done
launch_app fifo
shell_kept="$(kept_copy "$shell_settings")"
[ -n "$shell_kept" ] && [ -p "$shell_kept" ] || fail "the FIFO was not moved aside"
for f in "${left_behind[@]}"; do [ -e "$f" ] && fail "a killed save's temporary file was left: $f"; done
[ -e "$not_ours" ] || fail "another program's temporary file was removed"
rm -f "$not_ours"
quit_app fifo TERM
[ -f "$shell_settings" ] || fail "the quit after the FIFO wrote no settings file"
log "FIFO settings: window shown, FIFO moved aside, new settings written; stale temporary files gone"

#---- 3. quitting on a nearly full disk ---------------------------------------------
# Seven shores make the state larger than the 4 KB left below.
"$state_tool" show "$shell_settings" >"$work/plain.xml" 2>"$work/tool.log" || fail "no state to fill with shores"
values="decay=30 size=0.3 mix=0.4 cold=9000 ground=1.2 windRate=0.5 windDepth=0.3 drift=0.4 lightAmount=0.5"
shores=""
for i in 1 2 3 4 5 6 7; do shores="$shores<SHORE index=\"$i\" name=\"E2E SHORE $i\" values=\"$values\"/>"; done
sed -e "s#<VAIVEN/>#<VAIVEN>$shores</VAIVEN>#" "$work/plain.xml" >"$work/shores.xml"
grep -qF 'E2E SHORE 7' "$work/shores.xml" || fail "could not add shores to the state"
"$state_tool" put "$shell_settings" "$work/shores.xml" 2>"$work/tool.log" || fail "could not store the state with shores"

config="$home/.config"
rm -rf "$config"/TAVO\ BRUM.settings.unreadable-* "$config"/Quillmoor/TAVO\ BRUM.settings.unreadable-*
cp -a "$config" "$work/config-before"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=256k tavo-e2e "$config" 2>/dev/null; then
    mounted="$config"
    cp -a "$work/config-before/." "$config/" || fail "could not copy the settings onto the small disk"
    cp "$shell_settings" "$work/shell-before-full"
    size="$(stat -c %s "$shell_settings")"
    [ "$size" -gt 4096 ] || fail "the saved settings are too small to show a full disk ($size bytes)"
    # Filled up, then one 4 KB page given back.
    dd if=/dev/zero of="$config/filler" bs=4096 >/dev/null 2>&1
    truncate -s -4096 "$config/filler"
    launch_app full
    quit_app full TERM
    cmp -s "$shell_settings" "$work/shell-before-full" || fail "the settings were not kept whole on a full disk"
    grep -qF "the settings could not be saved to $shell_settings (the disk is full)" "$work/app-full.log" \
        || fail "the terminal did not say that the settings could not be saved for a full disk"
    ls -A "$config" | grep -q '\.saving-' && fail "a temporary file was left on the full disk"
    log "full disk: the quit could not save, said so, and the old settings are whole"
else
    log "full disk: skipped (needs root to mount a small tmpfs)"
fi

log "PASS"
