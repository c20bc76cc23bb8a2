#!/bin/sh
# tessaly given a table with a file cut short, or a workspace whose expression nests too deep,
# does not start: exit status 3 (a session that cannot start), MapInfo's message, and no
# sanitizer report.
# usage: refused_files.sh TESSALY SAMPLE_DATA_DIR WORK_DIR SCRIPT
set -u
tessaly=$1 data=$2 work=$3 script=$4
rm -rf "$work"
mkdir -p "$work"
failed=0

# refused CASE FILE MESSAGE
refused() {
  out=$(QT_QPA_PLATFORM=offscreen "$tessaly" mapinfo "$2" --script "$script" 2>&1)
  status=$?
  if [ "$status" -eq 3 ] && printf '%s\n' "$out" | grep -qF "$3" &&
     ! printf '%s\n' "$out" | grep -qE 'Sanitizer|runtime error'; then
    echo "$1: refused"
  else
    echo "$1: exit status $status, expected 3 with \"$3\":"
    printf '%s\n' "$out"
    failed=1
  fi
}

# cut CASE EXTENSION SIZE: a copy of States with that file cut to SIZE bytes, refused.
cut() {
  for ext in tab dat map id; do cp "$data/States.$ext" "$work/$1.$ext"; done
  truncate -s "$3" "$work/$1.$2"
  refused "$1" "$work/$1.tab" "Unable to open file $work/$1.tab."
}

half() {
  echo $(( $(wc -c < "$data/States.$1") / 2 ))
}

cut map_empty map 0
cut map_half map "$(half map)"
cut dat_empty dat 0
cut dat_half dat "$(half dat)"
cut id_empty id 0
cut id_half id "$(half id)"

deep=$(printf '%5000s' '' | tr ' ' '(')1400$(printf '%5000s' '' | tr ' ' ')')
printf '!Workspace\n!Version 750\nSet Map Zoom %s Units "km"\n' "$deep" > "$work/deep.wor"
refused deep_workspace "$work/deep.wor" "Expression nested deeper than 256 levels. (deep.wor, line 3)"

exit "$failed"
