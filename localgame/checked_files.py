#!/usr/bin/python3
"""The local session's files and folders looked at before use, as the client
looks at its own: a file is read only when it is a regular file of at most
LIMIT bytes (opening never waits on a pipe), and a folder is used only when a
file can be written in it. A fault names the path and the reason, in the
client's words.

usage: checked_files.py folder FOLDER...   make each folder, write a byte in it
       checked_files.py file FILE...       read each file (a missing one is no fault)
It prints the first fault on its error stream and ends with status 1; nothing,
and 0, without.
"""
import errno
import os
import stat
import sys

# The client refuses settings files above this size too.
LIMIT = 1024 * 1024


class Fault(Exception):
    def __init__(self, path, reason):
        super().__init__("%s %s" % (path, reason))


def because(what, error):
    return "%s: %s" % (what, os.strerror(error.errno) if error.errno else error)


def read_checked(path, limit=LIMIT):
    """The file's bytes; None when there is no file."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    except FileNotFoundError:
        return None
    except OSError as error:
        raise Fault(path, because("cannot be read", error))
    try:
        info = os.fstat(fd)
        if not stat.S_ISREG(info.st_mode):
            raise Fault(path, "is not a regular file")
        data = b""
        while True:
            if info.st_size > limit or len(data) > limit:
                raise Fault(path, "is larger than %d bytes" % limit)
            chunk = os.read(fd, 65536)
            if not chunk:
                return data
            data += chunk
    except OSError as error:
        raise Fault(path, because("cannot be read", error))
    finally:
        os.close(fd)


def check_folder(folder):
    """Makes the folder and writes (and removes) a byte in it."""
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        raise Fault(folder, because("cannot be made", error))
    probe = os.path.join(folder, ".write-check-%d" % os.getpid())
    try:
        fd = os.open(probe, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC | os.O_NOFOLLOW, 0o600)
        try:
            # A full file system may still take the empty file.
            os.write(fd, b"\n")
            os.fsync(fd)
        finally:
            os.close(fd)
            os.unlink(probe)
    except OSError as error:
        raise Fault(folder, because("cannot be written in", error))


def main():
    kind, paths = sys.argv[1], sys.argv[2:]
    try:
        for path in paths:
            check_folder(path) if kind == "folder" else read_checked(path)
    except Fault as fault:
        print(fault, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
