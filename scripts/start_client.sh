#!/usr/bin/env bash
# Starts the client with the quit signals blocked: one that comes while it
# loads stays pending for its watcher, which ends it in order.
#   scripts/start_client.sh <client program> [<its arguments>...]
set -euo pipefail
exec perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGTERM, SIGINT, SIGHUP)) or die "sigprocmask: $!\n";
                       exec { $ARGV[0] } @ARGV or die "qomi: cannot start $ARGV[0]: $!\n"' "$@"
