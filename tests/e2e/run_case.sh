#!/usr/bin/env bash
# Runs one end-to-end dialogue: CASE/input goes to the program's standard
# input in a scratch folder; the whole standard output must equal
# CASE/output byte for byte, the exit status CASE/status, and nothing may
# reach standard error. CASE/setup, when present, prepares the scratch
# folder; CASE/check, when present, then inspects it. Both run in the
# scratch folder with CASE in $E2E_CASE.
#
# CASE/make-input, when present in place of CASE/input, is a bash script
# that writes the input on its standard output (an input too large to
# keep in the repository).
#
# CASE/args, when present, holds the program's arguments, one a line.
# CASE/env, when present, holds variables of the program's environment, one
# NAME=VALUE a line, @SCRATCH@ in a value standing for the scratch folder.
# CASE/output-windows, when present, is the standard output expected under
# E2E_WINDOWS=1 in place of CASE/output (what only Windows says otherwise).
# CASE/pipe, when present, sends the input through a pipe rather than from
# a file. CASE/stdout-to, when present, names where standard output goes
# instead ("closed": nowhere, it is closed); then it is not compared.
# Standard error must equal CASE/stderr where there is one (the lines that
# say which file failed and why), or what CASE/make-stderr writes (bash,
# for one too large to keep), and be empty where there is neither.
#
# Usage: run_case.sh CASE PROGRAM [ARGS...]
# With E2E_CRLF=1 the program's line ends are expected as CR LF (a Windows
# console program writing to a pipe); nothing else is allowed for. With
# E2E_WINDOWS=1 a case marked CASE/posix-only (it needs /dev/full, say)
# is skipped with status 77. With E2E_UPDATE=1 the case's output and status
# are rewritten from what the program gave, for review in the diff, and the
# checks that follow run against them. A difference is shown as a unified
# diff of visible characters (cat -A: ^L for a form feed, $ at line ends,
# M- before bytes above 127).
set -u
# Few processes of its own: every case runs it, in every build that runs
# the dialogues.
case_dir=$1
[[ $case_dir = /* ]] || case_dir=$PWD/$case_dir
shift
export E2E_CASE=$case_dir
if [ "${E2E_WINDOWS:-0}" = 1 ] && [ -f "$case_dir/posix-only" ]; then
  echo "skipped $(basename "$case_dir"): needs a POSIX system"
  exit 77
fi
work=$(mktemp -d)
scratch=$work/scratch
results=$work/results
mkdir "$scratch" "$results"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL $(basename "$case_dir"): $*" >&2
  # What the program said, and how it ended, where the run got that far.
  if [ -f "$results/stderr" ]; then
    echo "--- exit status ${status:-?}; standard error:" >&2
    head -c 2000 "$results/stderr" >&2
  fi
  exit 1
}

if [ -f "$case_dir/setup" ]; then
  (cd "$scratch" && bash "$case_dir/setup") || fail "setup failed"
fi

# The program reads a copy: a fault that writes into its input cannot
# damage the case.
if [ -f "$case_dir/make-input" ]; then
  bash "$case_dir/make-input" >"$results/input" || fail "make-input failed"
else
  cp "$case_dir/input" "$results/input"
fi
stdout_to="$results/stdout"
[ -f "$case_dir/stdout-to" ] && read -r stdout_to <"$case_dir/stdout-to"
run() {
  if [ "$stdout_to" = closed ]; then
    "$@" >&- 2>"$results/stderr"
  else
    "$@" >"$stdout_to" 2>"$results/stderr"
  fi
}
args=()
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
# A state folder of its own: what a copy in place keeps there is the
# case's alone.
environment=("XDG_STATE_HOME=$work/state")
if [ -f "$case_dir/env" ]; then
  while IFS= read -r variable; do
    environment+=("${variable//@SCRATCH@/$scratch}")
  done <"$case_dir/env"
fi
if [ -f "$case_dir/pipe" ]; then
  (cd "$scratch" && cat "$results/input" | run env "${environment[@]}" "$@" "${args[@]}")
else
  (cd "$scratch" && run env "${environment[@]}" "$@" "${args[@]}" <"$results/input")
fi
status=$?

if [ "${E2E_UPDATE:-0}" = 1 ]; then
  [ "${E2E_CRLF:-0}" = 1 ] && fail "update the cases from a POSIX build"
  [ -f "$case_dir/stdout-to" ] || cp "$results/stdout" "$case_dir/output"
  echo "$status" >"$case_dir/status"
  if [ -f "$case_dir/make-stderr" ]; then :
  elif [ -s "$results/stderr" ]; then
    cp "$results/stderr" "$case_dir/stderr"
  else
    rm -f "$case_dir/stderr"
  fi
fi

# What FILE expects, where the program writes it: with CR LF line ends
# under E2E_CRLF, into AS (a file of the results).
expected_as() {
  local file=$1 as=$2
  if [ "${E2E_CRLF:-0}" = 1 ]; then
    sed 's/$/\r/' "$file" >"$as"
    # sed adds a CR to a last line without a line end: take it off again.
    if [ -n "$(tail -c 1 "$file")" ]; then
      truncate -s -1 "$as"
    fi
  else
    cp "$file" "$as"
  fi
}

# The whole standard output, byte for byte, unless it went elsewhere.
if [ ! -f "$case_dir/stdout-to" ]; then
  expected="$results/expected"
  output=$case_dir/output
  if [ "${E2E_WINDOWS:-0}" = 1 ] && [ -f "$case_dir/output-windows" ]; then
    output=$case_dir/output-windows
  fi
  expected_as "$output" "$expected"
  if ! cmp -s "$expected" "$results/stdout"; then
    diff -u --label expected --label actual <(cat -A "$expected") \
      <(cat -A "$results/stdout") | head -n 60 >&2
    fail "standard output (E2E_UPDATE=1 rewrites the expected output)"
  fi
fi
read -r want_status <"$case_dir/status"
[ "$status" = "$want_status" ] || fail "exit status $status, expected $want_status"
if [ -f "$case_dir/make-stderr" ] || [ -f "$case_dir/stderr" ]; then
  if [ -f "$case_dir/make-stderr" ]; then
    bash "$case_dir/make-stderr" >"$results/made-stderr" || fail "make-stderr failed"
  else
    cp "$case_dir/stderr" "$results/made-stderr"
  fi
  expected_as "$results/made-stderr" "$results/expected-stderr"
  cmp -s "$results/expected-stderr" "$results/stderr" ||
    fail "standard error: $(head -c 4000 "$results/stderr")"
elif [ -s "$results/stderr" ]; then
  head -c 4000 "$results/stderr" >&2
  fail "standard error is not empty"
fi
if [ -f "$case_dir/check" ]; then
  (cd "$scratch" && bash "$case_dir/check") || fail "check failed"
fi
echo "ok $(basename "$case_dir")"
