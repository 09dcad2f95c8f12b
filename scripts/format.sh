#!/usr/bin/env bash
# Formats every C++ file of the tree with the .clang-format at the root;
# with --check, changes nothing and lists the files that differ (exit 1).
# The files go in batches to one clang-format per core.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
each() { printf '%s\0' "${files[@]}" | xargs -0 -r -n 40 -P "$(nproc)" clang-format --style=file "$@"; }
if [ "${1:-}" = "--check" ]; then
  if ! out=$(each --dry-run --Werror 2>&1); then
    echo "Not formatted (run 'make format'):" >&2
    # Each change is reported as "<file>:<line>:<column>: error: ...".
    bad=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$out" | cut -d: -f1 | sort -u || true)
    if [ -n "$bad" ]; then sed 's/^/  /' <<<"$bad" >&2; else echo "$out" >&2; fi
    exit 1
  fi
  exit 0
fi
each -i
