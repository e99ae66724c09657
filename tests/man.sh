#!/usr/bin/env bash
# The manual page renders and has the usual sections.
#   usage: man.sh MANUAL-PAGE
set -u
page=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
text=$(groff -man -Tascii -P-cbou -ww "$page" 2>"$errors") || { echo "FAIL: groff does not render $page"; exit 1; }
failures=0
if [ -s "$errors" ]; then echo "FAIL: groff warns:"; cat "$errors"; failures=1; fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES KEYS "EXIT STATUS" SIGNALS EXAMPLES "SEE ALSO"; do
    if printf '%s\n' "$text" | grep -qx "$section"; then echo "ok: $section"; else echo "FAIL: no section $section"; failures=1; fi
done
exit $failures
