#!/usr/bin/env bash
# The first run of a newcomer: scripts/demo.sh builds the two programs in a
# build of its own and prints each command it runs; every printed command,
# pasted into a shell, must print what the demo showed under it.
# usage: demo_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
root=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
out=$scratch/demo.out
# The packages are there already (the build that runs this test needed them).
CORVID_DEMO_SKIP_DEPS=1 BUILD_DIR=$scratch/build bash "$root/scripts/demo.sh" >"$out" 2>&1 ||
  { cat "$out"; echo "demo.sh failed"; exit 1; }

test -x "$scratch/build/bin/corvid-tag-writer"
# Only the two programs are built, not the tests or the benchmarks.
if compgen -G "$scratch/build/bin/corvid_*_tests" >/dev/null || [ -e "$scratch/build/bin/corvid_benchmarks" ]; then
  echo "demo.sh built more than the two programs"; exit 1
fi

# Each "$ command" line and the lines under it up to the next command, comment or step.
commands=0
while IFS= read -r -d '' block; do
  command=${block%%$'\n'*}
  expected=${block#*$'\n'}
  actual=$(bash -c "$command" 2>&1 || true)
  if [ "$actual" != "$expected" ]; then
    printf 'pasted: %s\nexpected:\n%s\ngot:\n%s\n' "$command" "$expected" "$actual"
    exit 1
  fi
  commands=$((commands + 1))
done < <(awk '
  /^\$ / { if (cmd != "") printf "%s\n%s%c", cmd, body, 0; cmd = substr($0, 3); body = ""; next }
  /^(#|==>|$)/ { if (cmd != "") printf "%s\n%s%c", cmd, body, 0; cmd = ""; next }
  cmd != "" { body = body (body == "" ? "" : "\n") $0 }
  END { if (cmd != "") printf "%s\n%s%c", cmd, body, 0 }' "$out")

# The four commands and the refused value.
if [ "$commands" -ne 5 ]; then
  cat "$out"; echo "expected 5 commands, found $commands"; exit 1
fi
grep -q '"genre":"Deep House"' "$out" || { cat "$out"; echo "the genre lost its words"; exit 1; }
rm -rf "$scratch" "$(sed -n 's/.*the copy stays in \([^ ]*\) .*/\1/p' "$out")"
echo "demo: 5 pasted commands print what the demo showed"
