#!/usr/bin/python3
"""Stands in for the web view program where the test is about the client's
side of the socket (descriptor 3). FLOOD sends frames far faster than any
client handles them, writes "sent" to DONE_FILE and waits for the end of
the socket; FLOOD-BIG does the same with sixteen frames of the longest
length (16 MiB each); RECORD appends the address of every navigation the
client sends to RECORD_FILE, one a line, and "click TEXT" for every click
on the links with a text; LOAD does the same and reports each navigation's
page as loaded; ASK asks about
an address and writes the client's answer (serial allow) to ANSWER_FILE;
ORPHAN ends at once, leaving a process of its own that holds the socket
until the client closes it (or for a minute at most).

usage: fake_web_view.py 3, with FAKE_WEB_VIEW=flood:DONE_FILE, flood-big:DONE_FILE, record:RECORD_FILE,
load:RECORD_FILE, ask:ANSWER_FILE or orphan
"""
import os
import socket
import struct


def frame(kind, body):
    return struct.pack("<IB", len(body) + 1, kind) + body


def text(value):
    return struct.pack("<I", len(value)) + value


def main():
    sock = socket.socket(fileno=int(os.sys.argv[1]))
    mode = os.environ.get("FAKE_WEB_VIEW", "")
    if mode == "orphan":
        if os.fork() != 0:
            os._exit(0)
        sock.settimeout(60)
    elif mode.startswith("flood:"):
        loaded = frame(65, text(b"http://a.com/"))
        try:
            sock.sendall(loaded * 100000)
        except OSError:
            pass
        with open(mode[6:], "w") as f:
            f.write("sent")
    elif mode.startswith("flood-big:"):
        address = b"http://a.com/" + b"x" * ((16 << 20) - 1 - 4 - 13)
        loaded = frame(65, text(address))
        try:
            for _ in range(16):
                sock.sendall(loaded)
        except OSError:
            pass
        with open(mode[10:], "w") as f:
            f.write("sent")
    elif mode.startswith("record:") or mode.startswith("load:"):
        record_file = mode.split(":", 1)[1]
        received = b""
        while True:
            chunk = sock.recv(4096)
            if not chunk:
                break
            received += chunk
            while len(received) >= 5:
                length, kind = struct.unpack_from("<IB", received)
                if len(received) - 4 < length:
                    break
                if kind in (2, 7):
                    size = struct.unpack_from("<I", received, 5)[0]
                    with open(record_file, "ab") as f:
                        f.write((b"click " if kind == 7 else b"") + received[9:9 + size] + b"\n")
                    if kind == 2 and mode.startswith("load:"):
                        sock.sendall(frame(65, text(received[9:9 + size])))
                received = received[4 + length:]
    elif mode.startswith("ask:"):
        sock.sendall(frame(64, struct.pack("<I", 41) + text(b"http://a.com/x")))
        received = b""
        while True:
            chunk = sock.recv(4096)
            if not chunk:
                break
            received += chunk
            # The first frame is Create; a Decide (kind 6) answer follows.
            at = 0
            while len(received) - at >= 5:
                length, kind = struct.unpack_from("<IB", received, at)
                if len(received) - at - 4 < length:
                    break
                if kind == 6:
                    serial, allow = struct.unpack_from("<II", received, at + 5)
                    with open(mode[4:], "w") as f:
                        f.write("%d %d" % (serial, allow))
                at += 4 + length
    while sock.recv(4096):
        pass


main()
