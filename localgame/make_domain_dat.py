#!/usr/bin/python3
"""Writes an allow-list file for the local session and the tests with Python's
own AES, so that the client's cipher is checked against an independent one.

usage: make_domain_dat.py KEY_HEX OUT ITEM... [-- KEY_HEX OUT ITEM...]...
(several files in one run, since starting Python with its AES is slow)
  host        one record: the text, zero-filled to 64 bytes, enciphered
  raw:HEX     one record of these 64 bytes, enciphered (a text without end)
  junk:HEX    these bytes written as they are (damaged or short records)
"""
import os
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def write(key_hex, path, items):
    key = bytes.fromhex(key_hex)
    out = bytearray()
    for item in items:
        if item.startswith("junk:"):
            out += bytes.fromhex(item[5:])
            continue
        plain = bytes.fromhex(item[4:]) if item.startswith("raw:") else item.encode("ascii")
        plain = plain.ljust(64, b"\0")
        assert len(plain) == 64
        encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
        out += encryptor.update(plain) + encryptor.finalize()
    # Written beside and renamed over: a reader never sees a part of it.
    with open(path + ".tmp", "wb") as f:
        f.write(out)
    os.replace(path + ".tmp", path)


def main():
    group = []
    for argument in sys.argv[1:] + ["--"]:
        if argument != "--":
            group.append(argument)
            continue
        write(group[0], group[1], group[2:])
        group = []


try:
    main()
except OSError as error:
    sys.exit("make_domain_dat.py: %s" % error)
