#!/usr/bin/env bash
# The map (ARCHITECTURE.md) names every namespace the code declares, and every
# test probe a class lets in is defined by some test: a probe nobody defines is
# a door left open for nothing, and a namespace the map leaves out is code a
# reader cannot place.
#
#   tests/cli/map_lists.sh <the project's root>
set -uo pipefail
root="${1:?usage: map_lists.sh <project root>}"
cd "$root" || exit 1
map=ARCHITECTURE.md
sources=(app bench common editor engine pad processor resources tools ui)
failed=0

# Namespaces as declared ("namespace a::b", or "namespace b" nested in one of
# ours; not an alias); the map may name a nested one by its last part
# ("`ui::keys`", "`lanes::`").
while read -r name; do
    last="${name##*::}"
    grep -qE "\`([A-Za-z:]*::)?$last(::[A-Za-z:]*)?\`" "$map" || { echo "FAIL: namespace $name is not named in $map"; failed=1; }
done < <(grep -rhoE '^ *namespace [a-z][A-Za-z0-9_:]*( *=)?' --include='*.h' --include='*.cpp' --include='*.inl' "${sources[@]}" \
             | grep -v '=' | sed -E 's/^ *namespace //' | sort -u)

# Every probe a class befriends is defined under tests/.
while read -r probe; do
    grep -rqE "^(struct|class) $probe\b" tests || { echo "FAIL: $probe is let in but no test defines it"; failed=1; }
done < <(grep -rhoE 'friend struct tavo::test::[A-Za-z]+' "${sources[@]}" | sed 's/.*:://' | sort -u)

[ "$failed" = 0 ] && echo "PASS: every namespace is on the map, every probe let in is defined"
exit "$failed"
