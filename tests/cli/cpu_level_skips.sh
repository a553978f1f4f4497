#!/usr/bin/env bash
# The window's pixel tests at a CPU level the processor lacks report Skipped in
# CTest, not Passed; at a level it has they run and pass. TAVO_CPU_LEVEL_TOP
# takes the processor for one that reaches no higher than the plain level, so
# the sse2 copies stand for those of a level this machine would lack.
#
#   tests/cli/cpu_level_skips.sh <ctest> <the tests' build folder>
set -uo pipefail
ctest="${1:?usage: cpu_level_skips.sh <ctest> <tests build folder>}"
dir="${2:?usage: cpu_level_skips.sh <ctest> <tests build folder>}"

# CTest's report line for each copy of the light buffer's tests at one level
# ("... Test #12: <name> .....   Passed    0.02 sec").
results() {
    TAVO_CPU_LEVEL_TOP=plain "$ctest" --test-dir "$dir" -R "^LightBuffer\\..*\\.$1\$" 2>&1 | grep -E "Test +#[0-9]+: "
}

for want in "sse2 Skipped" "plain Passed"; do
    level="${want% *}" result="${want#* }"
    lines="$(results "$level")"
    [ -n "$lines" ] || { echo "FAIL: no LightBuffer.*.$level copy ran"; exit 1; }
    others="$(grep -vE "[ *]$result +[0-9.]+ sec\$" <<<"$lines")"
    [ -z "$others" ] || { echo "FAIL: at $level, copies that did not report $result:"; echo "$others"; exit 1; }
    echo "PASS: $(wc -l <<<"$lines") copies at $level, each $result"
done
