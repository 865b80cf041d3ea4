#!/usr/bin/env bash
# A local session on this machine: the rules-driven local game server with its
# bot in the other chair, the web server with the advert page, and the hall
# that starts the client for it and serves it until it ends.
#   scripts/local_session.sh <client program> <local_game_server program> [<its options>...]
# The session keeps its files in a folder "session/" of the client's player
# folders (qomi --folders): its own program ini (QOMI_INI; a copy of the
# client's qomi.ini with the session's web keys and the settings and amounts the
# client saved in the session before) and its machine file naming the hall in
# the settings folder, the web server's request log in the log folder. Run
# from its build folder, the client keeps all of them beside itself; installed,
# in the player's home. The client's own qomi.ini and wqtz.ini stay as they
# are; the hall folder "hall/" of the data folder gets users/ and the advert
# allow-list. The player's account (silver, safe box, points, record, the
# day's activity counts) lives in the data folder's "account.db", which the
# server keeps and the hall reads.
# The game server's log ("game_server.log": the seed of its deals, the
# requests it answered, the rounds) and the hall's ("hall.log": the traffic
# of the hall link), each of the last session, go to the session folder of
# the state folder; the terminal shows where they are, and what goes wrong.
# A program ini that QOMI_INI names is the one the session's starts from.
# It ends with the client's status (128 + N when signal N killed it).
# SIGTERM, SIGINT or SIGHUP end the whole session at once: the hall with the
# client it started and the client's web views, the servers, then the script.
set -euo pipefail
# The session's files (its keys among them) are the player's alone.
umask 077
# Each process started in the background leads a process group of its own:
# the hall's holds the client and its web views, so one signal reaches them all.
set -m
root=$(cd "$(dirname "$0")/.." && pwd)
client=$1
server=$2
shift 2
folder=$(cd "$(dirname "$client")" && pwd)
# The interpreter the set-up installs the hall's modules for, whatever
# python3 comes first on PATH.
python=/usr/bin/python3

server_pid=
web_pid=
hall_pid=
alert_pid=
# The servers end before the script does: nothing of the session outlives it.
end_session() {
  kill $server_pid $web_pid $alert_pid 2>/dev/null || true
  wait $server_pid $web_pid $alert_pid 2>/dev/null || true
}
trap end_session EXIT
# A quit signal goes to the hall, which hands it to the client: the session
# ends once the client has ended in order and saved its settings.
end_on_signal() {
  trap '' HUP INT TERM
  if [ -n "$hall_pid" ]; then
    kill -"$1" "$hall_pid" 2>/dev/null || true
    wait "$hall_pid" || true
  fi
  exit "$2"
}
trap 'end_on_signal HUP 129' HUP
trap 'end_on_signal INT 130' INT
trap 'end_on_signal TERM 143' TERM

# A fault that stops the session: on the error stream and in the client's
# box, until the player closes it (a quit signal ends the box with the
# script: it is waited for in the background).
fail() {
  echo "local_session.sh: $1" >&2
  "$client" --alert "$1" </dev/null >/dev/null 2>&1 &
  alert_pid=$!
  wait "$alert_pid" || true
  alert_pid=
  exit 1
}
# Runs a helper that says on its error stream what went wrong; its words
# are the fault.
step() {
  local said
  said=$("$@" 2>&1 >/dev/null) || fail "${said:-$(basename "$1") failed}"
}

# "config <folder>", "state <folder>" and "data <folder>", each ending in '/'.
declare -A player=()
while read -r kind path; do player[$kind]=$path; done < <("$client" --folders)
if [ -z "${player[config]:-}" ] || [ -z "${player[state]:-}" ] || [ -z "${player[data]:-}" ]; then
  fail "$client --folders did not name its folders"
fi
session="${player[config]}session"
session_log="${player[state]}session"
hall="${player[data]}hall"
account="${player[data]}account.db"
# The settings the player names in QOMI_INI are the session's start; a name
# of nothing stops the session rather than quietly using other settings.
if [ -n "${QOMI_INI:-}" ] && ! [ -f "$QOMI_INI" ]; then
  fail "QOMI_INI names $QOMI_INI, which is not there; no session without it"
fi
# Each folder the session writes in is made and written in first; the files
# it reads are looked at before (a pipe or a huge file is refused).
step "$python" "$root/localgame/checked_files.py" folder "$session" "$session_log" "$hall/users"
step "$python" "$root/localgame/checked_files.py" file "${player[config]}qomi.ini" "$session/qomi.ini" \
  "$session/wqtz.ini" "${player[config]}wqtz.ini" ${QOMI_INI:+"$QOMI_INI"}
chmod 700 "$session" "$session_log"
# One session a player: the lock is held while any process of the session
# lives (each inherits it), and a second start says so and ends.
exec {session_lock}>>"$session_log/session.lock"
flock -n "$session_lock" ||
  fail "a game of this player is already running"$'\n'"(its lock is $session_log/session.lock)"

# The player's own file (the quick-set silver amounts) is kept in the hall
# folder's users/. The hall folder beside the client
# holds the shared pictures the build draws (hall/Share/...); a hall folder
# of the player's own links them in.
if ! [ "$hall" -ef "$folder/hall" ]; then
  mkdir -p "$hall/Share"
  for shared in "$folder/hall/Share"/*; do
    [ -e "$shared" ] && [ "$(basename "$shared")" != advert ] || continue
    ln -sfn "$shared" "$hall/Share/$(basename "$shared")"
  done
fi

# The web server of the advert page, the game's own news, rules and rankings
# (its requests in web_requests.log), named
# as the room's advert host; the hall folder's allow-list names it (127.0.0.1:port),
# enciphered with the program's list key ([ADVERT] DomainKey, else its default).
rm -f "$session_log/web_server.port"
web_errors=$(mktemp 2>/dev/null || echo /dev/null)
"$python" "$root/localgame/web_server.py" "$session_log/web_server.port" "$session_log/web_requests.log" --session \
  2>"$web_errors" &
web_pid=$!
for _ in $(seq 100); do
  [ -s "$session_log/web_server.port" ] && break
  kill -0 "$web_pid" 2>/dev/null || break
  sleep 0.1
done
web_port=$(cat "$session_log/web_server.port" 2>/dev/null) ||
  fail "the local web server did not start: $(tail -n 1 "$web_errors")"
[ "$web_errors" = /dev/null ] || rm -f "$web_errors"

# The session's program ini: the client's own qomi.ini, if any, with the
# addresses of this session's web server for the sign-in service and the
# shop, a game key and a recharge signing key of its own, and the session folder
# as the folder of the machine file. That file names the hall program in the
# hall folder. The hall runs from the sources, so the named program is never
# there and the client never starts a hall of its own. The machine file's
# other keys (the machine id) come from the session's earlier one, else from
# the client's.
step "$python" "$root/localgame/session_files.py" "${player[config]}" "$hall" "$session" "127.0.0.1:$web_port"

# The server tells its port on its first line; it ends with the session. It
# names the web server's recharge page and switches the sign-in on.
coproc SERVER {
  exec "$server" --ini "$session/qomi.ini" --account "$account" --web-host "127.0.0.1:$web_port" "$@" \
    2>"$session_log/game_server.log"
}
server_pid=$SERVER_PID
if ! read -r _ port <&"${SERVER[0]}"; then
  echo "local_session.sh: the game server did not start; its log: $session_log/game_server.log" >&2
  tail -n 3 "$session_log/game_server.log" >&2
  exit 1
fi
echo "Local game: account $account${QOMI_INI:+, settings from $QOMI_INI}; logs in $session_log/"
# An account file the server could not use, and what became of it.
grep -F "cannot be used" "$session_log/game_server.log" >&2 || true

domain_key=$("$python" - "$session/qomi.ini" <<'PY'
import configparser, re, sys
ini = configparser.ConfigParser(interpolation=None, strict=False)
try:
    ini.read(sys.argv[1])
    key = ini.get("ADVERT", "DomainKey", fallback="").strip()
except configparser.Error:
    key = ""
print(key if re.fullmatch(r"[0-9A-Fa-f]{32}", key) else b"qomi-domain-list".hex())
PY
)
mkdir -p "$hall/Share/advert"
step "$python" "$root/localgame/make_domain_dat.py" "$domain_key" "$hall/Share/advert/domain.dat" "127.0.0.1:$web_port"
# The hall starts the client with a hall command line for that server and
# serves it until it ends; the room is a silver room that allows safe-box
# moves and keeps an idle table open (a real room closes it after a minute
# without a start), the server keeps the player's safe box and plays the
# other chair.
# The client takes the session's ini from QOMI_INI. The hall runs in the
# background, so that the script takes a signal while it waits; it ends
# with the client's status, which the script passes on.
QOMI_INI="$session/qomi.ini" "$python" "$root/localgame/hall.py" --ini "$session/qomi.ini" --account "$account" \
  --advert-host "127.0.0.1:$web_port" --session "$client" 127.0.0.1 "$port" </dev/null >"$session_log/hall.log" &
hall_pid=$!
status=0
wait "$hall_pid" || status=$?
hall_pid=
exit "$status"
