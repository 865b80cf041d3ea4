#!/usr/bin/python3
"""The local session's servers refuse every account but the one that runs
them, and keep serving it whatever another connection does:

- the hall closes another user's connection unheard, a frame longer than
  the client ever sends, and in a session any process but its client;
- the game server closes another user's connection at once, cuts off a
  connection of its own user that asks nothing, and then serves the next;
- the web server answers no request of another user (its sign-in claim
  stays the player's), and its port file and request log are its user's
  alone.

The other account is "nobody", taken with setpriv; the test needs root.

usage: check_other_user.py SOURCE_FOLDER LOCAL_GAME_SERVER WORK_FOLDER
"""
import http.client
import os
import queue
import shutil
import socket
import stat
import struct
import subprocess
import sys
import threading
import time

SOURCE, GAME_SERVER, WORK = sys.argv[1:4]
OTHER_USER = 65534
# Waits end at this deadline only when something went wrong.
LIMIT = 30
# The client's greeting to the game server: its length, then the text.
GREETING = struct.pack("<I", 21) + b"Hello! Viza Vavudiv.\0"
HALL_HEAD = struct.Struct("<7I")

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAILED: ") + message, flush=True)
    if not condition:
        failures.append(message)


# Connects as the other user, sends the bytes, and prints how the
# connection ended: "closed <bytes read>" or "open" if it stayed open.
PROBE = r"""
import socket, sys
family, address, data = sys.argv[1], sys.argv[2], bytes.fromhex(sys.argv[3])
if family == "unix":
    peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    peer.connect("\0" + address)
else:
    host, port = address.split(":")
    peer = socket.create_connection((host, int(port)))
peer.settimeout(8)
try:
    peer.sendall(data)
    got = b""
    while True:
        chunk = peer.recv(4096)
        if not chunk:
            break
        got += chunk
    print("closed", len(got))
except socket.timeout:
    print("open")
except OSError:
    print("closed 0")
"""


def as_other_user(family, address, data):
    result = subprocess.run(["setpriv", "--reuid=%d" % OTHER_USER, "--regid=%d" % OTHER_USER, "--clear-groups",
                             sys.executable, "-c", PROBE, family, address, data.hex()],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=LIMIT)
    return result.stdout.strip()


class Lines:
    """A child's output lines, read on a thread of their own."""

    def __init__(self, stream):
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self.pump, args=(stream,), daemon=True).start()

    def pump(self, stream):
        for line in stream:
            self.lines.put(line.rstrip("\n"))

    def wait_for(self, prefix):
        """The first line from now on that starts with the prefix; None when none came in time."""
        deadline = time.monotonic() + LIMIT
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=deadline - time.monotonic())
            except queue.Empty:
                break
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        return None


def hall_frame(message, length=None, data=b""):
    """A posted message (kind 1); the length word may lie about the data."""
    return HALL_HEAD.pack(1, 0, message, 5, 6, 0, len(data) if length is None else length) + data


def check_hall():
    hall = subprocess.Popen([sys.executable, os.path.join(SOURCE, "localgame/hall.py")], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    out = Lines(hall.stdout)
    try:
        name = "qomi-hall-" + out.wait_for("ready").split()[1]
        check(as_other_user("unix", name, hall_frame(1234)) == "closed 0", "the hall closes another user's connection")
        check(out.wait_for("refused") == "refused user %d" % OTHER_USER, "the hall reports the other user refused")
        own = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        own.connect("\0" + name)
        own.sendall(hall_frame(1, length=256 * 1024 + 1))
        check(out.wait_for("refused") == "refused frame %d" % (256 * 1024 + 1), "the hall refuses an overlong frame")
        own.settimeout(LIMIT)
        check(own.recv(16) == b"", "the hall closes the connection of the overlong frame")
        own = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        own.connect("\0" + name)
        own.sendall(hall_frame(4321))
        check(out.wait_for("post") == "post 4321 5 6", "the hall serves its own user: %s" % out.seen)
        check(not any(line.startswith(("post 1234", "connected %d" % 0)) for line in out.seen),
              "nothing of the other user's frame reached the hall")
    finally:
        hall.kill()
        hall.wait()


def check_session_hall():
    """A session's hall serves the client it started, no other process of its user."""
    client = os.path.join(WORK, "client")
    with open(client, "w") as script:
        script.write("#!/bin/sh\nexec sleep %d\n" % LIMIT)
    os.chmod(client, 0o755)
    hall = subprocess.Popen([sys.executable, os.path.join(SOURCE, "localgame/hall.py"), "--session", client,
                             "127.0.0.1", "1"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
                            start_new_session=True)
    out = Lines(hall.stdout)
    try:
        name = "qomi-hall-" + out.wait_for("ready").split()[1]
        out.wait_for("spawned")
        own = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        own.connect("\0" + name)
        try:
            own.sendall(hall_frame(37125))
        except (BrokenPipeError, ConnectionResetError):
            pass  # the hall may close the connection before it reads anything
        check(out.wait_for("refused") == "refused process %d" % os.getpid(),
              "a session's hall refuses a process that is not its client")
    finally:
        os.killpg(hall.pid, 9)
        hall.wait()


def check_game_server():
    server = subprocess.Popen([GAME_SERVER], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    log = Lines(server.stderr)
    try:
        address = "127.0.0.1:%s" % server.stdout.readline().split()[1]
        host, port = address.split(":")
        check(as_other_user("tcp", address, GREETING) == "closed 0",
              "the other user's connection is closed unanswered")
        check(log.wait_for("connection dropped: refused a connection of user %d" % OTHER_USER) is not None,
              "the game server refuses another user's connection")
        # A connection of the server's own user that greets and then says
        # nothing holds the seat only until its time for a request is out.
        silent = socket.create_connection((host, int(port)))
        silent.sendall(GREETING)
        started = time.monotonic()
        check(log.wait_for("connection dropped: no request within") is not None,
              "the game server cuts off a connection that asks nothing")
        silent.settimeout(LIMIT)
        check(silent.recv(16) == b"", "the silent connection is closed")
        check(time.monotonic() - started < 15, "it is cut off within its bound")
        # The player is served next: a broken packet is its own fault.
        own = socket.create_connection((host, int(port)))
        own.sendall(GREETING + struct.pack("<I", 0))
        check(log.wait_for("client gone (packet length)") is not None, "the player's connection is served")
    finally:
        server.terminate()
        server.wait()


def check_web_server():
    port_file, log_file = os.path.join(WORK, "web.port"), os.path.join(WORK, "web.log")
    server = subprocess.Popen([sys.executable, os.path.join(SOURCE, "localgame/web_server.py"), port_file, log_file,
                               "--session"])
    try:
        deadline = time.monotonic() + LIMIT
        while not os.path.exists(port_file) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(port_file) as f:
            address = "127.0.0.1:" + f.read().strip()
        claim_path = "/days30/Checkin/addcheckin?actid=175&userid=777"
        claim = ("POST %s HTTP/1.1\r\nHost: %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                 % (claim_path, address)).encode()
        check(as_other_user("tcp", address, claim) == "closed 0", "the web server answers no other user")
        own = http.client.HTTPConnection(address, timeout=LIMIT)
        own.request("POST", claim_path)
        answer = own.getresponse().read()
        check(b'"Status": 1' in answer, "the player's own claim is the first: %r" % answer)
        for path in (port_file, log_file):
            check(stat.S_IMODE(os.stat(path).st_mode) == 0o600, "%s is its user's alone" % os.path.basename(path))
        with open(log_file) as log:
            check(len(log.readlines()) == 1, "only the player's request is logged")
    finally:
        server.kill()
        server.wait()


def main():
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("skipped: taking another user's id needs root and setpriv")
        return 77
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    check_hall()
    check_session_hall()
    check_web_server()
    check_game_server()
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
