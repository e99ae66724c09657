#!/usr/bin/env bash
# Checks that each module includes only what its layer may know: the layers
# below it and itself, and the system's curses, socket and libcurl headers
# only where they belong.  Prints each include that breaks a rule, FILE:LINE, and exits 1
# on any.   usage: tools/check-layers.sh [ROOT]   (default: this tree)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

ours=(model observer control console)   # our includes name one of these first
# A directory, and the only directories of ours its files include.
knows=(
    "model/            model/"
    "observer/         model/ observer/"
    "control/          model/ observer/ control/"
    "console/terminal/ model/ observer/ control/ console/terminal/"
    "console/inputs/   model/ observer/ control/ console/inputs/"
    "console/passlist/ model/ observer/ control/ console/inputs/ console/passlist/"
    "console/table/    model/ observer/ control/ console/inputs/ console/terminal/ console/table/"
)
# A system header (a pattern), and the only files that include it.
system=(
    "ncurses.h|curses.h|term.h|ncursesw/.*          console/terminal/curses.cpp"
    "sys/socket.h|netinet/.*|arpa/.*|netdb.h|sys/un.h control/"
    "curl/.*                                           control/"
)

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]*)'
faults=0
fault()
{
    echo "$1: $2"
    faults=$((faults + 1))
}

while IFS= read -r found; do
    file=${found%%:*}
    rest=${found#*:}
    where=$file:${rest%%:*}
    line=${rest#*:}
    [[ $line =~ $include ]] || continue
    name=${BASH_REMATCH[2]}
    if [[ ${BASH_REMATCH[1]} == '"' ]]; then
        if [[ ! -f $name || ! " ${ours[*]} " =~ " ${name%%/*} " ]]; then
            fault "$where" "\"$name\" is not written from the source root"
            continue
        fi
        for rule in "${knows[@]}"; do
            read -r dir allowed <<<"$rule"
            [[ $file == "$dir"* ]] || continue
            ok=0
            for a in $allowed; do
                [[ $name == "$a"* ]] && ok=1
            done
            ((ok)) || fault "$where" "\"$name\": $dir includes of ours only $allowed"
        done
    elif [[ " ${ours[*]} " =~ " ${name%%/*} " && -f $name ]]; then
        fault "$where" "<$name>: ours, to be written in quotes (so that this check reads it)"
    else
        for rule in "${system[@]}"; do
            read -r pattern allowed <<<"$rule"
            [[ $name =~ ^($pattern)$ && $file != "$allowed"* ]] &&
                fault "$where" "<$name>: only $allowed includes it"
        done
    fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' "${ours[@]}")

((faults == 0)) || exit 1
