# What the package and install tests share, sourced by both: a scratch
# folder ($work, removed on exit), the failure count, running a command with
# its output kept, and the lock that keeps two of them from changing the
# machine at once.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the test: status 1 after any failure, else prints MESSAGE and exits
# with STATUS (0 by default; 77 reports a skip).
finish() {  # finish MESSAGE [STATUS]
  if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed" >&2
    exit 1
  fi
  echo "$1"
  exit "${2:-0}"
}

# Runs a command, keeping its standard output, standard error and status.
run() {
  status=0
  "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {  # expect WHAT WANTED_STATUS WANTED_OUT WANTED_ERR
  [ "$status" = "$2" ] || fail "$1: exit status $status, wanted $2"
  [ "$out" = "$3" ] || fail "$1: standard output '$out', wanted '$3'"
  [ "$err" = "$4" ] || fail "$1: standard error '$err', wanted '$4'"
}

# The package and install tests change the machine: one at a time, from any
# build tree. The lock is held until the test exits.
take_install_lock() {
  exec 9>/tmp/corvid-tools-install-tests.lock
  flock 9
}

# The picker started where there is no display to show it on.
expect_picker_fails_without_display() {  # expect_picker_fails_without_display PROGRAM
  run env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$1"
  expect "picker without a display" 1 '{"status":"error","message":"The folder picker closed unexpectedly."}' ""
}
