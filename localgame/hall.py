#!/usr/bin/python3
"""A game hall for local sessions and the tests.

It listens on the hall transport (a Unix-domain stream socket in the abstract
namespace named "qomi-hall-<token>"), starts the client with a hall command
line, and speaks the link's frames and records on its own: the records are
written field by field here and enciphered with the cryptography package's
AES, sharing no code with the client.

Driven by lines on stdin, it reports on stdout, one line each:
  ready <token>                    listening
  connected <pid>                  the client connected (its process id)
  refused <reason>                 a connection closed unheard: another user's
                                   ("user <uid>"), in a session another process
                                   than the client's ("process <pid>"), or one
                                   whose frame is too long ("frame <bytes>")
  spawned <pid> / exited <status>  the client it started / its end
  post <message> <wParam> <lParam> a message the client posted
  record <kind> <wParam> <hex>     a record the client sent (deciphered)
  answered <sequence> <result>     the client's answer to a send
  stderr <text>                    a line the client wrote to its error stream
                                   (also passed on to the hall's own)
Commands:
  spawn <program> <command line>   start the client (the rest of the line is one argument)
  send <window> <kind> <hex>       encipher and send a record (copy data)
  send-plain <window> <kind> <hex> send a record as it is
  frame <kind> <target> <message> <w> <l> <data kind> <hex>   any frame
  sign answer <user> <text> | sign late <ms> <user> <text> | sign silent
                                   how sign requests are answered (the user id put in);
                                   reports "sign-set" once in force; until then they are
                                   answered at once with "local-sign" for the player of the
                                   last spawn's command line (field 6), as the hall would;
                                   reports "sign-sent" as each answer goes
  init-game <window> <user> <table> <chair> [<room type> <room options>]
                                   a one-player game init record (room words 4 and 73)
  init-match <window> <user> <table> <period> <name>  a match init record
  award <address>                  the award page address of later match init
                                   records (their second text); reports "award-set"
  user <window> <kind> <user> <table> <chair> a player record (kinds 4, 7)
  quit <window> <user> <table> <chair>       a partner's departure (kind 6)
  mark <window>                    send an empty kind-13 record and wait for its answer:
                                   "answered" then shows everything before it was delivered
  deaf / hear                      stop / resume reading from the client; reports "deaf-set" / "hear-set"
  unread                           reports "unread <bytes>": what the client wrote that the hall holds unread
  opener <program>                 the program that opens the pages the client asks the hall
                                   to open (run with the address as its one argument);
                                   reports "opener-set"
  die                              end at once, as a crashed hall
With --session it starts the client itself (the rest of the arguments), answers
its game-ready message with a one-player init record of a silver room that
allows safe-box moves and keeps an idle table open (its advert host from --advert-host), the record of the player in the other chair (user 999,
the game server's bot) and a looker-on's record (user 888), and ends when it
ends, with its status (128 + N when signal N killed it). The players' records
(silver, points, level, wins, losses, draws and the hands left by a lost
connection) are what the game server's account database (--account) holds
as the client asks for them: with the init record and with each player
detail it asks for (a kind-7 record).

Every init record names the room's levels (LEVEL_NAMES) and every player
record carries its level's id and name, as the platform's hall sends them.
A page the client asks the hall to open (its open-URL record, kind 11; the
shop's bare host name gets "http://" in front) is reported as
"open-url <address>" and, when an opener is set (in a session: xdg-open),
opened with it: "opened <address>". Only http and https addresses are opened,
never through a shell.
"""

import argparse
import fcntl
import os
import random
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import termios
import threading
import time
import urllib.parse

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

import checked_files

DEFAULT_KEY = "5a1c9e07d3b2468f0e6a7c3159b4d28e"
# The longest frame the client sends (its transport's bound); a longer one
# ends the connection before its data is read.
FRAME_MAX_BYTES = 256 * 1024
# How long a frame's data may take to come once its head is in.
FRAME_DATA_SECONDS = 5.0

POST, COPY_DATA, SEND, ANSWER = 1, 2, 3, 4
HEAD = struct.Struct("<7I")
WM_COPYDATA = 0x004A
ROOM_TYPE_SILVER = 0x4
ROOM_OPTION_SAFE_BOX = 0x1000000
# The room keeps an idle table open (no closing after the idle minute).
ROOM_OPTION_STAY = 0x2
SESSION_ROOM_OPTIONS = ROOM_OPTION_SAFE_BOX | ROOM_OPTION_STAY
WM_HALL_GAME_READY = 37125
WM_HALL_GAME_READY_MATCH = 37144
WM_HALL_SIGN_REQUEST = 37132
WM_HALL_PLAYER_DETAIL = 37128
HALL_DATA_PLAYER_DETAIL = 7
HALL_DATA_USER = 4
SESSION_GUEST = 888
# The silver the session's player and the bot carry: the game server's
# account of each (its SafeBoxModel's LocalSessionAccount) starts there.
SESSION_SILVER = 100000
SESSION_BOT = 999
GAME_DATA_TEXT = 11
ENCIPHERED_FROM_CLIENT = {GAME_DATA_TEXT, 15}
# The game's display name (command-line field 10): the client's window title and
# the game its safe-box dialogs move silver to and from.
GAME_NAME = "二人麻将1V1"
# The room's level names, level n the n-th; a player record's level is one of them.
LEVEL_NAMES = ("新手", "学徒", "熟手", "高手", "大师")
PLAYER_LEVEL = 2
# The signals that end the client in order (its quit-signal watcher).
QUIT_SIGNALS = {signal.SIGTERM, signal.SIGINT, signal.SIGHUP}
# How long a session's client may take to end in order after a quit signal.
CLIENT_QUIT_LIMIT = 20.0

out_lock = threading.Lock()


def report(*words):
    with out_lock:
        sys.stdout.write(" ".join(str(w) for w in words) + "\n")
        sys.stdout.flush()


def key_from_ini(path):
    """[HALL] Key of the client's ini, else the default."""
    section = None
    try:
        for raw in (checked_files.read_checked(path) or b"").decode("latin-1").splitlines():
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].strip().lower()
            elif "=" in line and section == "hall":
                name, value = line.split("=", 1)
                if name.strip().lower() == "key" and len(value.strip()) == 32:
                    return value.strip()
    except checked_files.Fault as fault:
        report("error", fault)
    return DEFAULT_KEY


class Cipherer:
    def __init__(self, hex_key):
        self.key = bytes.fromhex(hex_key)

    def encipher(self, plain):
        padded = plain + bytes(-len(plain) % 16)
        e = Cipher(algorithms.AES(self.key), modes.ECB()).encryptor()
        return e.update(padded) + e.finalize()

    def decipher(self, data):
        whole = len(data) - len(data) % 16
        d = Cipher(algorithms.AES(self.key), modes.ECB()).decryptor()
        return d.update(data[:whole]) + d.finalize() + bytes(len(data) - whole)


def words(*values, size):
    data = b"".join(struct.pack("<i", v) for v in values)
    return data + bytes(size - len(data))


# The words of an account a player record carries, by byte offset.
RECORD_WORDS = {"silver": 80, "points": 104, "dropped": 112, "wins": 120, "losses": 124, "draws": 128}


def read_accounts(path):
    """The accounts of the game server's database by user (silver, points,
    level, record); none when there is no database or it cannot be read."""
    if not path:
        return {}
    try:
        db = sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(path), uri=True, timeout=5)
        try:
            rows = db.execute("SELECT user, silver, points, level, wins, losses, draws, dropped FROM account").fetchall()
        finally:
            db.close()
    except sqlite3.Error as error:
        print("hall.py: the accounts in %s cannot be read: %s" % (path, error), file=sys.stderr)
        return {}
    fields = ("silver", "points", "level", "wins", "losses", "draws", "dropped")
    return {row[0]: dict(zip(fields, row[1:])) for row in rows}


def player_record(user, table, chair, looker_on=0, name="player", silver=1000, level=PLAYER_LEVEL, account=None):
    """A player's record; an account's words replace the silver and level given."""
    account = account or {}
    level = account.get("level", level)
    if not 0 <= level < len(LEVEL_NAMES):
        level = PLAYER_LEVEL
    record = bytearray(320)
    struct.pack_into("<i", record, 0, user)
    record[20:20 + len(name)] = name.encode()
    struct.pack_into("<i", record, 20 * 4, silver)
    for word, offset in RECORD_WORDS.items():
        if word in account:
            struct.pack_into("<i", record, offset, account[word])
    struct.pack_into("<i", record, 21 * 4, level)
    level_name = LEVEL_NAMES[level].encode("gbk")[:15]
    record[88:88 + len(level_name)] = level_name
    struct.pack_into("<i", record, 35 * 4, table)
    struct.pack_into("<i", record, 36 * 4, chair)
    struct.pack_into("<i", record, 37 * 4, looker_on)
    return bytes(record)


def game_init_record(user, table, chair, room_type=0, room_options=0, partners=(), advert_host="", silver=1000,
                     account=None):
    """The player's own record first, then the records of the others at the table."""
    room = bytearray(words(5, size=111 * 4))
    struct.pack_into("<i", room, 4 * 4, room_type)
    room[84:84 + len(advert_host[:63])] = advert_host[:63].encode()
    struct.pack_into("<i", room, 73 * 4, room_options)
    struct.pack_into("<i", room, 80 * 4, 1)  # the level names follow the records
    table_block = words(table, 0, 1 + len(partners), 0, size=44 * 4)
    names = "|".join(LEVEL_NAMES).encode("gbk")
    levels = names + bytes(90 * 4 - len(names))
    own = player_record(user, table, chair, silver=silver, account=account)
    return bytes(room) + table_block + own + b"".join(partners) + levels


def match_init_record(user, table, notice_period, match_name, award=""):
    room = words(5, size=111 * 4)
    room = room[:72 * 4] + struct.pack("<i", notice_period) + room[73 * 4:]
    into_table = bytes(32 * 4)  # words 111-142, replaced by the table block after them
    table_block = words(table, 0, 1, 0, size=44 * 4)
    match_block = bytearray(370 * 4)
    name = match_name.encode()[:127]
    match_block[18 * 4:18 * 4 + len(name)] = name
    address = award.encode()[:127]
    match_block[50 * 4:50 * 4 + len(address)] = address
    return room + into_table + table_block + player_record(user, table, 0) + bytes(match_block)


class Hall:
    def __init__(self, token, cipher, session):
        self.token = token
        self.cipher = cipher
        self.session = session
        self.client = None
        self.client_lock = threading.Lock()
        self.write_lock = threading.Lock()
        # The player the hall started the client for: a sign answer names him.
        self.player = session[0] if session else 0
        self.sign = {"delay": 0, "user": None, "text": "local-sign"}
        self.child = None
        # Set once the client's process is known (a session's hall serves it alone).
        self.spawned = threading.Event()
        self.award = ""
        self.advert_host = ""
        self.account_file = ""
        # What opens the pages the client asks for; none in the tests unless set.
        self.opener = shutil.which("xdg-open") if session else None
        self.sequence = 0x1000
        self.hearing = threading.Event()
        self.hearing.set()
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind("\0qomi-hall-%d" % token)
        self.listener.listen(4)

    # --- the transport
    def write(self, kind, target, message, w, l, data_kind, data=b""):
        with self.client_lock:
            client = self.client
        if client is None:
            report("error", "no client")
            return
        try:
            with self.write_lock:
                client.sendall(HEAD.pack(kind, target, message, w & 0xFFFFFFFF, l & 0xFFFFFFFF, data_kind, len(data))
                               + data)
        except OSError as error:
            report("error", "client gone:", error)

    def send_record(self, window, kind, data):
        self.write(COPY_DATA, window, WM_COPYDATA, self.token, 0, kind, data)

    def refusal(self, connection):
        """Why the peer may not drive this hall: only the user who runs it
        may, and in a session only the client it started. None when it may."""
        creds = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        pid, uid, _ = struct.unpack("3i", creds)
        if uid != os.geteuid():
            return "user %d" % uid
        if self.session and not (self.spawned.wait(5) and pid == self.child.pid):
            return "process %d" % pid
        return None

    def accept_loop(self):
        while True:
            connection, _ = self.listener.accept()
            refused = self.refusal(connection)
            if refused:
                connection.close()
                report("refused", refused)
                continue
            pid = struct.unpack("3i", connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                                            struct.calcsize("3i")))[0]
            with self.client_lock:
                self.client = connection
            report("connected", pid)
            threading.Thread(target=self.read_loop, args=(connection,), daemon=True).start()

    def read_loop(self, connection):
        def exact(n):
            data = b""
            while len(data) < n:
                chunk = connection.recv(n - len(data))
                if not chunk:
                    raise EOFError
                data += chunk
            return data

        try:
            while True:
                self.hearing.wait()
                kind, target, message, w, l, data_kind, length = HEAD.unpack(exact(HEAD.size))
                if length > FRAME_MAX_BYTES:
                    report("refused", "frame", length)
                    connection.close()
                    return
                connection.settimeout(FRAME_DATA_SECONDS)
                data = exact(length)
                connection.settimeout(None)
                self.on_frame(kind, message, w, l, data_kind, data)
        except (EOFError, OSError):
            report("disconnected")

    def on_frame(self, kind, message, w, l, data_kind, data):
        if kind == POST:
            report("post", message, w, l)
            if message == WM_HALL_SIGN_REQUEST:
                self.answer_sign(w, l)
            elif self.session and message == WM_HALL_PLAYER_DETAIL:
                self.send_record(w, HALL_DATA_PLAYER_DETAIL, self.cipher.encipher(self.session_player(l)))
            elif self.session and message in (WM_HALL_GAME_READY, WM_HALL_GAME_READY_MATCH):
                user, table, chair = self.session
                # The game server's bot plays the other chair.
                bot = self.session_player(SESSION_BOT)
                record = game_init_record(*self.session, ROOM_TYPE_SILVER, SESSION_ROOM_OPTIONS, [bot],
                                          self.advert_host, SESSION_SILVER, read_accounts(self.account_file).get(user))
                self.send_record(w, 1, self.cipher.encipher(record))
                # Someone watches the local player.
                guest = player_record(SESSION_GUEST, table, chair, looker_on=1, name="Guest")
                self.send_record(w, HALL_DATA_USER, self.cipher.encipher(guest))
        elif kind in (COPY_DATA, SEND):
            plain = self.cipher.decipher(data) if data_kind in ENCIPHERED_FROM_CLIENT else data
            report("record", data_kind, w, plain.hex())
            if data_kind == GAME_DATA_TEXT:
                self.open_url(plain)
            if kind == SEND:
                self.write(ANSWER, w, 0, 1, l, 0)
        elif kind == ANSWER:
            report("answered", l, w)

    def session_player(self, user):
        """The record of a player at the session's table as his account has it."""
        _, table, chair = self.session
        account = read_accounts(self.account_file).get(user)
        if user == SESSION_BOT:
            return player_record(user, table, 1 - chair, name="Bot", silver=SESSION_SILVER, account=account)
        return player_record(user, table, chair, silver=SESSION_SILVER, account=account)

    def open_url(self, record):
        """Opens the address of an open-URL record (bytes 20-275) as the hall does."""
        address = record[20:276].split(b"\0")[0].decode("gbk", "replace").strip()
        if not address:
            return
        if "://" not in address:
            address = "http://" + address  # the shop's button names its host alone
        report("open-url", address)
        if not address.lower().startswith(("http://", "https://")) or self.opener is None:
            return
        try:
            opener = subprocess.Popen([self.opener, address], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            # Reaped when it ends, so that no opener stays behind as a zombie.
            threading.Thread(target=opener.wait, daemon=True).start()
            report("opened", address)
        except OSError as error:
            report("error", "cannot open", address, error)

    def answer_sign(self, dialog, reference):
        if self.sign is None:
            return
        text = self.sign["text"].encode()[:255]
        user = self.player if self.sign["user"] is None else self.sign["user"]
        record = bytearray(words(user, size=272))
        record[8:8 + len(text)] = text
        struct.pack_into("<I", record, 268, reference)
        enciphered = self.cipher.encipher(bytes(record))
        def send():
            self.send_record(dialog, 14, enciphered)
            report("sign-sent")
        threading.Timer(self.sign["delay"] / 1000.0, send).start()

    # --- the client process
    def spawn(self, program, text):
        fields = text.strip('"').split("|")
        if len(fields) > 5 and fields[5].isdigit():
            self.player = int(fields[5])
        # The client inherits the quit signals blocked: one that comes before
        # it watches for them stays pending for its watcher, which ends it in
        # order, instead of killing it while it loads.
        unblocked = signal.pthread_sigmask(signal.SIG_BLOCK, QUIT_SIGNALS)
        try:
            # The client writes nothing to our report lines but its error stream's;
            # it reads its command line as GBK, as the platform's hall writes it.
            self.child = subprocess.Popen([program, text.encode("gbk")], stdin=subprocess.DEVNULL, stdout=sys.stderr,
                                          stderr=subprocess.PIPE)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, unblocked)
        self.spawned.set()
        report("spawned", self.child.pid)
        threading.Thread(target=self.relay_errors, args=(self.child.stderr,), daemon=True).start()
        threading.Thread(target=self.watch_child, daemon=True).start()

    def pass_quit_signals_on(self):
        """In a session, a quit signal is the client's: the hall hands it on
        and keeps serving until the client has ended in order (its settings
        saved), then ends with its status. A client that has not ended
        CLIENT_QUIT_LIMIT seconds later is killed."""
        def pass_on(number, _frame):
            if self.child is None:
                os._exit(128 + number)
            self.child.send_signal(number)
            threading.Timer(CLIENT_QUIT_LIMIT, self.child.kill).start()
        for number in QUIT_SIGNALS:
            signal.signal(number, pass_on)

    def relay_errors(self, stream):
        for line in stream:
            sys.stderr.buffer.write(line)
            sys.stderr.flush()
            if not self.session:  # a session's terminal has the line already
                report("stderr", line.decode("utf-8", "replace").rstrip("\n"))

    def watch_child(self):
        status = self.child.wait()
        report("exited", status)
        if self.session:
            # The session ends with the client's status, as a shell gives it.
            os._exit(128 - status if status < 0 else status)

    # --- commands
    def command(self, line):
        parts = line.split(" ")
        name, args = parts[0], parts[1:]
        if name == "spawn":
            self.spawn(args[0], " ".join(args[1:]))
        elif name == "send":
            self.send_record(int(args[0]), int(args[1]), self.cipher.encipher(bytes.fromhex(args[2] if len(args) > 2 else "")))
        elif name == "send-plain":
            self.send_record(int(args[0]), int(args[1]), bytes.fromhex(args[2] if len(args) > 2 else ""))
        elif name == "frame":
            numbers = [int(a) for a in args[:6]]
            self.write(*numbers, bytes.fromhex(args[6] if len(args) > 6 else ""))
        elif name == "sign":
            if args[0] == "silent":
                self.sign = None
            else:
                delay = int(args.pop(1)) if args[0] == "late" else 0
                self.sign = {"delay": delay, "user": int(args[1]), "text": " ".join(args[2:])}
            report("sign-set")
        elif name == "init-game":
            window, user, table, chair, *room = (int(a) for a in args)
            self.send_record(window, 1, self.cipher.encipher(game_init_record(user, table, chair, *room)))
        elif name == "init-match":
            window, user, table, period = (int(a) for a in args[:4])
            record = match_init_record(user, table, period, " ".join(args[4:]), self.award)
            self.send_record(window, 1, self.cipher.encipher(record))
        elif name == "award":
            self.award = " ".join(args)
            report("award-set")
        elif name == "user":
            window, kind, user, table, chair = (int(a) for a in args)
            self.send_record(window, kind, self.cipher.encipher(player_record(user, table, chair, kind == 4)))
        elif name == "quit":
            window, user, table, chair = (int(a) for a in args)
            self.send_record(window, 6, self.cipher.encipher(words(self.token, user, table, chair, size=16)))
        elif name == "mark":
            self.sequence += 1
            self.write(SEND, int(args[0]), WM_COPYDATA, self.token, self.sequence, 13)
        elif name == "opener":
            self.opener = " ".join(args)
            report("opener-set")
        elif name in ("deaf", "hear"):
            if name == "deaf":
                self.hearing.clear()
            else:
                self.hearing.set()
            report(name + "-set")
        elif name == "unread":
            with self.client_lock:
                client = self.client
            held = fcntl.ioctl(client, termios.FIONREAD, b"\0\0\0\0") if client else b"\0\0\0\0"
            report("unread", struct.unpack("i", held)[0])
        elif name == "die":
            os._exit(3)
        elif name:
            report("error", "unknown command", name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--token", type=int, default=random.randrange(0x40000001, 0x7FFFFFFF, 2))
    parser.add_argument("--key", help="the hall key, 32 hexadecimal digits")
    parser.add_argument("--ini", help="the client's ini with [HALL] Key")
    parser.add_argument("--session", nargs=3, metavar=("PROGRAM", "HOST", "PORT"),
                        help="start PROGRAM with a command line of this hall for the game server "
                             "at HOST PORT, and serve it until it ends")
    parser.add_argument("--account", default="", help="the game server's account database (SQLite)")
    parser.add_argument("--advert-host", default="",
                        help="the web host of the advert page in the session's room (host[:port])")
    options = parser.parse_args()
    key = options.key or (key_from_ini(options.ini) if options.ini else DEFAULT_KEY)
    session = None
    if options.session:
        program, host, port = options.session
        user, table, chair = 777, 3, 0
        session = (user, table, chair)
    hall = Hall(options.token, Cipherer(key), session)
    hall.advert_host = options.advert_host
    hall.account_file = options.account
    threading.Thread(target=hall.accept_loop, daemon=True).start()
    report("ready", options.token)
    if session:
        # Field 9 (1: the player came back to his table) keeps the start
        # button in a room that keeps idle tables open.
        text = "%d|%s|%d|%d|0|%d|%d|%d|0|1|%s|%s|%d|%d" % (
            30, host, 5, options.token, user, table, chair, GAME_NAME, port, ROOM_TYPE_SILVER, SESSION_ROOM_OPTIONS)
        hall.pass_quit_signals_on()
        hall.spawn(program, text)
    for line in sys.stdin:
        hall.command(line.rstrip("\n"))
    if session:
        # stdin closed (run in the background): serve until the client ends.
        while True:
            time.sleep(3600)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(130)
