#!/usr/bin/env bash
# Every window of the client in English and Czech at 96 and 144 dpi, saved as
# screenshots to be looked at, with checks that no text is cut off.
set -u
source "$(dirname "$0")/e2elib.bash"
e2e_enter looks "$@"

password='Secret 1'
e2e_install "$password"
printf 'RemainderTime=5\r\nRemainderMsg=Five minutes left. Save your work, please.\r\n' > "$app/kestrova.ini"

# Labels that size themselves to their text must stay inside their panel and
# clear of the control to their right.
no_overlap() {  # no_overlap <label text> <right neighbour's line regex> [which match, 1 first]
  local label neighbour nth=${3:-1}
  label=$(probe list | grep -F "text=\"$1\"" | head -n1 | sed -E 's/.*rect=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+).*/\3/')
  neighbour=$(probe list | grep -E -- "$2" | sed -n "${nth}p" | sed -E 's/.*rect=(-?[0-9]+),.*/\1/')
  [ -n "$label" ] && [ -n "$neighbour" ] && [ "$label" -le "$neighbour" ]
}

tour() {  # tour <language: enu|csy> <dpi>
  local lang=$1 dpi=$2 tag="$1-$2"
  local unlock lockthecomputer passwordlabel hours
  if [ "$lang" = csy ]; then
    unlock=Odemknout lockthecomputer='Zamknout počítač' passwordlabel='Zadejte heslo:' hours=hod
  else
    unlock=Unlock lockthecomputer='Lock the computer' passwordlabel='Enter password:' hours=hr
  fi
  e2e_dpi "$dpi"
  [ "$lang" = csy ] && e2e_language csy || e2e_language ""
  wineserver -k >/dev/null 2>&1; sleep 1
  check "[$tag] the lock screen comes up" e2e_startclient /ADMIN
  sleep 1
  check "[$tag] the unlock button reads \"$unlock\"" shows "text=\"$unlock\""
  xdotool key Return; sleep 0.3
  xdotool type --delay 30 'wrong'; xdotool key Return
  waitfor 'text="(Invalid password !|Neplatné heslo !)"' 10
  shot "unlockpanel-$tag"
  check "[$tag] the password label ends before the password box" no_overlap "$passwordlabel" '^  Edit visible=1'
  check "[$tag] \"$hours\" ends before the minutes box" no_overlap "$hours" '^  Edit visible=1 .*text="[0-9]+"$' 2
  xdotool key F1; sleep 0.5
  shot "about-$tag"
  xdotool key Escape; sleep 0.3
  clickat '^  KestrovaSpeedButton visible=1 .*text=""'; sleep 0.5
  shot "shutdownmenu-$tag"
  xdotool key Escape Return; sleep 0.3
  xdotool type --delay 30 "$password"
  xdotool key Tab; xdotool type 0; xdotool key Tab; xdotool type 1; xdotool key Return
  check "[$tag] the busy window comes up" waitfor '^Tfbusy visible=1' 10
  check "[$tag] the reminder comes within a tick" waitfor '^Tfreminder visible=1' 8
  sleep 0.5
  shot "busy-reminder-$tag"
  clickat '^  Button visible=1 .*text="OK"'
  check "[$tag] OK hides the reminder" waitgone '^Tfreminder visible=1' 5
  clickat "^  KestrovaSpeedButton visible=1 .*text=\"$lockthecomputer\""
  check "[$tag] the confirmation comes up" waitfor '^Tflock visible=1' 5
  sleep 0.3
  shot "confirmation-$tag"
  xdotool key Escape
  check "[$tag] \"No\" leaves the period running" waitgone '^Tflock visible=1' 5
  check "[$tag] the busy window stays" shows '^Tfbusy visible=1'
  local number=777 right
  right=$(probe quitcheck $number)
  probe quit $number "$right"
  waitgone '^Tf' 10
}

tour enu 96
tour csy 96
tour enu 144
tour csy 144
e2e_language ""
e2e_dpi 96
finish
