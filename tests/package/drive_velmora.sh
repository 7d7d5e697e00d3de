#!/usr/bin/env bash
# Drives Velmora as a user would, on the X display it is given (xvfb-run): signs in as
# admin, and then either registers a document with the given title or exports every
# document to a workbook (converted to ~/exported.csv); then ends the program through
# its menu. Windows are found by their titles; controls by their places in the
# windows, which are laid out at fixed positions.
#
#   drive_velmora.sh register|export TITLE COMMAND [ARGUMENT...]
# Screenshots go to $VELMORA_SHOTS when it names a folder.
set -euo pipefail
mode=$1
title=$2
shift 2

ms() { echo $(( $(date +%s%N) / 1000000 )); }
shot() { [ -z "${VELMORA_SHOTS:-}" ] || import -window root "$VELMORA_SHOTS/$1.png"; }

started=$(ms)
"$@" &
pid=$!

# The id of Velmora's visible window whose title matches (a grep pattern), waited for
# up to $2 seconds (60 unless told).
window() {
  local deadline=$(( $(ms) + ${2:-60} * 1000 ))
  while [ "$(ms)" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "Velmora ended while waiting for the window '$1'" >&2; return 1; }
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      if xdotool getwindowname "$w" 2>/dev/null | grep -qx -- "$1"; then echo "$w"; return 0; fi
    done
    sleep 0.2
  done
  echo "no window '$1' appeared" >&2
  return 1
}
gone() {
  local deadline=$(( $(ms) + 30000 ))
  while [ "$(ms)" -lt "$deadline" ]; do
    xdotool search --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done |
      grep -qx -- "$1" || return 0
    sleep 0.2
  done
  echo "the window '$1' stayed open" >&2
  return 1
}
# Clicks at (x, y) of window $1.
click() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
  sleep 0.3
}
# Replaces the text of the entry at (x, y) of window $1 with $4.
fill() {
  click "$1" "$2" "$3"
  xdotool key ctrl+a
  xdotool type --delay 30 -- "$4"
}

# The login window: the first window, without a title of its own.
login=$(window '.*')
echo "login window after $(( $(ms) - started )) ms"
shot "${mode}_login"
fill "$login" 150 103 admin
fill "$login" 200 128 kelup
xdotool key Return

main=$(window 'Velmora V2.2')
echo "main window after $(( $(ms) - started )) ms"
sleep 1
shot "${mode}_main"

case "$mode" in
  register)
    click "$main" 40 40                      # the toolbar's first button, 收文登记
    form=$(window '来文登记')
    fill "$form" 180 64 "Office of the check"  # 来文单位
    fill "$form" 530 64 "CHK-1"                # 来文字号
    fill "$form" 300 160 "$title"              # 来文标题
    click "$form" 392 390                      # 保存
    sleep 1
    shot "${mode}_saved"
    click "$form" 500 420                      # an empty spot, then Escape closes the form
    xdotool key Escape
    gone '来文登记'
    ;;
  export)
    click "$main" 30 10                         # 系统功能
    xdotool key Right                           # 数据导出操作
    xdotool key Return                          # 导出全部来文记录到EXCEL
    deadline=$(( $(ms) + 60000 ))
    until book=$(find "$HOME" -name '收文登记表_*.xlsx' 2>/dev/null | head -1) && [ -n "$book" ]; do
      [ "$(ms)" -lt "$deadline" ] || { echo "no workbook was exported" >&2; exit 1; }
      sleep 0.3
    done
    sleep 1
    xlsx2csv "$book" > "$HOME/exported.csv"
    # Velmora says when no program opens the workbook; the box is answered.
    if box=$(window '信息：' 10); then
      click "$box" 20 20
      xdotool key Return
      gone '信息：'
    fi
    ;;
esac

click "$main" 30 10                             # 系统功能
xdotool key Up Return                           # 退出系统, the menu's last item
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  shot "${mode}_not_ended"
  kill "$pid"
  echo "Velmora did not end through its menu" >&2
  exit 1
fi
wait "$pid"
