#!/usr/bin/python3
"""The installed local session, started by a player whose file or folder is
odd, ends with a message naming the path and the reason, which the player
sees in a box (here without a screen: the box's text on the error stream),
and leaves nothing running. One case a row of CASES: the file or folder made
odd, and the words the message must hold.

The player is "nobody" (taken with setpriv, since root reads and writes
everything); the client is the build's, laid out as the package installs it
(beside it the file "installed", so that the player's files go to the XDG
folders of a scratch home).

usage: check_odd_files.py SOURCE_FOLDER CLIENT LOCAL_GAME_SERVER WORK_FOLDER
"""
import fcntl
import os
import shutil
import stat
import subprocess
import sys
import time

SOURCE, CLIENT, GAME_SERVER, WORK = sys.argv[1:5]
PLAYER = 65534
# A case ends well within this; only a hang reaches it.
LIMIT = 60
PROGRAM = os.path.join(WORK, "program")


class Home:
    """The player's scratch home and its three folders of the program."""

    def __init__(self, name):
        self.root = os.path.join(WORK, name)
        self.config = os.path.join(self.root, ".config/qomi")
        self.state = os.path.join(self.root, ".local/state/qomi")
        self.data = os.path.join(self.root, ".local/share/qomi")
        for folder in (self.config, self.state, self.data):
            os.makedirs(folder)
        self.give_to_player(self.root)

    def give_to_player(self, path):
        for top, folders, files in os.walk(path):
            for name in [top] + [os.path.join(top, f) for f in folders + files]:
                os.lchown(name, PLAYER, PLAYER)


def fifo(path):
    os.mkfifo(path)


def huge(path):
    with open(path, "wb") as f:
        f.truncate(300 << 20)


def unreadable(path):
    with open(path, "w") as f:
        f.write("[GAMESET]\n")
    os.chmod(path, 0)


def fill(folder):
    """A small file system of its own on the folder, filled to the last byte."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", folder], check=True)
    try:
        with open(os.path.join(folder, "filler"), "wb") as f:
            while True:
                f.write(b"\0" * 4096)
                f.flush()
    except OSError:
        pass


# (name, what to make odd, how, the words the message must hold)
CASES = [
    ("fifo settings", lambda h: os.path.join(h.config, "qomi.ini"), fifo, "qomi.ini is not a regular file"),
    ("huge settings", lambda h: os.path.join(h.config, "qomi.ini"), huge, "qomi.ini is larger than 1048576 bytes"),
    ("unreadable settings", lambda h: os.path.join(h.config, "qomi.ini"), unreadable,
     "qomi.ini cannot be read: Permission denied"),
    ("read-only settings folder", lambda h: h.config, lambda p: os.chmod(p, 0o555),
     "qomi/session cannot be made: Permission denied"),
    ("full state folder", lambda h: h.state, fill, "No space left on device"),
    ("fifo user file", lambda h: os.path.join(h.data, "hall/users/777.dat"), fifo, "777.dat is not a regular file"),
]


def lay_out_program():
    """The client as installed: its folder holds the file "installed" and the
    build's skins, cursors and hall pictures."""
    built = os.path.dirname(CLIENT)
    os.makedirs(PROGRAM)
    os.link(CLIENT, os.path.join(PROGRAM, "qomi"))
    for name in ("skins", "cursors", "hall"):
        os.symlink(os.path.join(built, name), os.path.join(PROGRAM, name))
    open(os.path.join(PROGRAM, "installed"), "w").close()


def live_processes_of(session):
    """The processes (not zombies) of the session the script led."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                line = f.read()
        except OSError:
            continue
        fields = line[line.rfind(")") + 2:].split()
        if int(fields[3]) == session and fields[0] != "Z":
            found.append((int(entry), line[line.find("(") + 1:line.rfind(")")]))
    return found


def run_session(home):
    """Starts the session as the player; its status and its output."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home.root, "QOMI_HEADLESS": "1",
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""), "LSAN_OPTIONS": os.environ.get("LSAN_OPTIONS", "")}
    log_path = home.root + ".log"
    with open(log_path, "w") as log:
        session = subprocess.Popen(["setpriv", "--reuid=%d" % PLAYER, "--regid=%d" % PLAYER, "--clear-groups",
                                    os.path.join(SOURCE, "scripts/local_session.sh"), os.path.join(PROGRAM, "qomi"),
                                    GAME_SERVER], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True, cwd=home.root)
    try:
        status = session.wait(LIMIT)
    except subprocess.TimeoutExpired:
        status = None
    left = live_processes_of(session.pid)
    for pid, _ in live_processes_of(session.pid):
        os.kill(pid, 9)
    if status is None:
        session.wait()
    with open(log_path, errors="replace") as log:
        return status, log.read(), left


def main():
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("skipped: being another player and mounting a file system need root and setpriv")
        return 77
    for top, _, _ in os.walk(WORK):
        subprocess.run(["umount", "-q", top], stderr=subprocess.DEVNULL)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    os.chmod(WORK, 0o755)
    lay_out_program()
    failures = []
    for name, where, make_odd, words in CASES:
        home = Home(name.replace(" ", "-"))
        path = where(home)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        make_odd(path)
        home.give_to_player(home.root)
        status, output, left = run_session(home)
        subprocess.run(["umount", "-q", path], stderr=subprocess.DEVNULL)
        shown = [line for line in output.splitlines() if words in line]
        ok = status == 1 and not left and any(home.root in line for line in shown)
        print("%s %s: status %s, message %r%s" % ("ok:" if ok else "FAILED:", name, status,
                                                  shown[-1] if shown else None, ", left running: %s" % left if left else ""),
              flush=True)
        if not ok:
            print(output)
            failures.append(name)
    # A second start of the same player's session while the first holds its
    # lock says so and ends.
    home = Home("second-start")
    os.makedirs(os.path.join(home.state, "session"))
    open(os.path.join(home.state, "session/session.lock"), "a").close()
    home.give_to_player(home.root)
    with open(os.path.join(home.state, "session/session.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        status, output, left = run_session(home)
    ok = status == 1 and not left and "a game of this player is already running" in output
    print("%s second start: status %s%s" % ("ok:" if ok else "FAILED:", status, "" if ok else "\n" + output))
    if not ok:
        failures.append("second start")
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
