#!/bin/sh
# SPDX-License-Identifier: MIT
# Turns CHANGELOG.md into a Debian changelog:
#   dist/debian-changelog.sh CHANGELOG.md PACKAGE MAINTAINER OUTPUT
# Each "## VERSION - YYYY-MM-DD" heading starts an entry, each "- " item
# becomes a "  * " line (its continuation lines kept under it), and the
# entry ends with the maintainer and the day at midnight UTC.
set -e
[ $# -eq 4 ] || { echo "usage: $0 CHANGELOG.md PACKAGE MAINTAINER OUTPUT" >&2; exit 2; }
source="$1"; package="$2"; maintainer="$3"; output="$4"
LC_ALL=C
export LC_ALL
tmp="$output.tmp"
: >"$tmp"
close_entry() {
  if [ -n "$day" ]; then
    stamp="$(date -u -R -d "$day 00:00:00 UTC")" || { echo "$source: bad date $day" >&2; exit 1; }
    printf '\n -- %s  %s\n' "$maintainer" "$stamp" >>"$tmp"
  fi
}
day=""
entries=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    '## '*)
      close_entry
      [ "$entries" -gt 0 ] && printf '\n' >>"$tmp"
      heading="${line#'## '}"
      version="${heading%% - *}"
      day="${heading#* - }"
      case "$day" in
        [0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]) ;;
        *) echo "$source: a heading needs '## VERSION - YYYY-MM-DD': $line" >&2; exit 1 ;;
      esac
      printf '%s (%s) unstable; urgency=medium\n\n' "$package" "$version" >>"$tmp"
      entries=$((entries + 1))
      ;;
    '- '*)
      [ -n "$day" ] && printf '  * %s\n' "${line#'- '}" >>"$tmp"
      ;;
    '  '*)
      [ -n "$day" ] && printf '    %s\n' "${line#'  '}" >>"$tmp"
      ;;
  esac
done <"$source"
close_entry
[ "$entries" -gt 0 ] || { echo "$source: no release heading" >&2; exit 1; }
mv "$tmp" "$output"
