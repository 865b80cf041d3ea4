#!/usr/bin/env bash
# Sets up and builds the client optimised, then starts it.
#   scripts/run.sh                       a local game: the local game server with
#                                        its bot and the hall on this machine, the
#                                        client under them
#   scripts/run.sh "<hall command line>" the client as the hall's child
# It ends with the client's status.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Whether DISPLAY names an X server that takes a connection (its socket for
# ":n" and "unix:n", TCP port 6000 + n for "host:n"), or WAYLAND_DISPLAY a
# compositor's socket. Perl is on every Debian system, before any set-up.
display_answers() {
  perl -MIO::Socket::UNIX -MIO::Socket::INET -e '
    if (($ENV{DISPLAY} // "") =~ /^([^:]*):(\d+)(\.\d+)?$/) {
      my ($host, $n) = ($1, $2);
      if ($host eq "" || $host eq "unix") {
        exit 0 if IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => "/tmp/.X11-unix/X$n");
        exit 0 if IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => "\0/tmp/.X11-unix/X$n");
      } else {
        exit 0 if IO::Socket::INET->new(PeerAddr => $host, PeerPort => 6000 + $n, Timeout => 2);
      }
    }
    my $wayland = $ENV{WAYLAND_DISPLAY} // "";
    if ($wayland ne "") {
      $wayland = ($ENV{XDG_RUNTIME_DIR} // "") . "/$wayland" unless $wayland =~ m{^/};
      exit 0 if IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => $wayland);
    }
    exit 1;'
}
if [ "${QOMI_HEADLESS:-0}" = 0 ] && ! display_answers; then
  echo "run.sh: no display answers (DISPLAY='${DISPLAY:-}' WAYLAND_DISPLAY='${WAYLAND_DISPLAY:-}'): start one, or QOMI_HEADLESS=1 to run without one" >&2
  exit 1
fi
# Only the packages of the program and its local session; the tests' own
# packages come with scripts/test.sh.
"$root/scripts/setup.sh" run
build="$root/build/release"
# Without the test framework and the benchmarks: only what a session runs.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF
# The client (its skin and cursors come with it), its web view program and
# the rules-driven local game server.
cmake --build "$build" --parallel "$(nproc)" --target qomi qomi-webview local_game_server
client="$build/program/qomi"
if [ $# -gt 0 ]; then
  exec "$root/scripts/start_client.sh" "$client" "$@"
fi

# The rules-driven game server plays the other chair with its bot.
exec "$root/scripts/local_session.sh" "$client" "$build/localgame/server/local_game_server"
