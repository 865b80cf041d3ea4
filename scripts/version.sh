#!/usr/bin/env bash
# Prints the program's version: 1.0.0+git<commit time, UTC>.<commit count>.<commit>
# in a git checkout, so that each later commit's version is the greater one
# (in dpkg's order too), else 1.0.0.
#   scripts/version.sh [source folder [commit]]
#   scripts/version.sh <source folder> <commit> --header <file>
# The second form writes "#define QOMI_VERSION "<version>"" into the file,
# only when that changes it (the build's header of the client).
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
at=${2:-HEAD}
if stamp=$(TZ=UTC git -C "$root" log -1 --format='%cd' --date=format-local:%Y%m%d%H%M%S "$at" 2>/dev/null) &&
   count=$(git -C "$root" rev-list --count "$at" 2>/dev/null) &&
   commit=$(git -C "$root" log -1 --format=%h "$at" 2>/dev/null); then
  version="1.0.0+git$stamp.$count.$commit"
else
  version="1.0.0"
fi
if [ "${3:-}" != --header ]; then
  echo "$version"
  exit 0
fi
line="#define QOMI_VERSION \"$version\""
[ "$(cat "$4" 2>/dev/null)" = "$line" ] || echo "$line" >"$4"
