#!/usr/bin/env bash
# Sets up and builds the client optimised, then starts it.
#   scripts/run.sh                       a local session: the test game server and
#                                        the test hall on this machine, the client under them
#   scripts/run.sh "<hall command line>" the client as the hall's child
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The interpreter the set-up installs the test hall's modules for, whatever
# python3 comes first on PATH.
python=/usr/bin/python3
headless=${QOMI_HEADLESS:-0}
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: the client needs a display (DISPLAY or WAYLAND_DISPLAY), or QOMI_HEADLESS=1 to run without one" >&2
  exit 1
fi
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=OFF
# Only what a session runs: the client (its skin and cursors come with it),
# its web view program and the test game server.
cmake --build "$build" --parallel "$(nproc)" --target qomi qomi-webview test_game_server
client="$build/shell/qomi"
if [ $# -gt 0 ]; then
  exec "$client" "$@"
fi

# The machine file the client shares with the hall names the hall program;
# the hall folder beside it holds the shared pictures the build draws
# (hall/Share/...). The test hall runs from the sources, so the named program
# is never there and the client never starts a hall of its own. Other keys of
# the file (the machine id) are kept.
"$python" - "$build/shell/wqtz.ini" "$build/shell/hall/hall" <<'PY'
import configparser, sys
path, hall = sys.argv[1], sys.argv[2]
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(path)
if not ini.has_section("SYSTEM"):
    ini.add_section("SYSTEM")
ini.set("SYSTEM", "ExePath", hall)
with open(path, "w") as out:
    ini.write(out, space_around_delimiters=False)
PY
# The player's own file (the quick-set silver amounts) is kept in the hall
# folder's users/, which the hall makes.
mkdir -p "$build/shell/hall/users"

# The server tells its port on its first line; it ends with the session.
coproc SERVER { exec "$build/tests/support/test_game_server" --ini "$build/shell/qomi.ini"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r _ port <&"${SERVER[0]}"
# The hall starts the client with a hall command line for that server and
# serves it until it ends; the room is a silver room that allows safe-box
# moves, and the server keeps the player's safe box (see its program).
"$python" "$root/tests/support/test_hall.py" --ini "$build/shell/qomi.ini" \
  --session "$client" 127.0.0.1 "$port" </dev/null
