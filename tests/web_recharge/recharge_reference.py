#!/usr/bin/python3
"""What the recharge web server and the dialog templates expect, written
from their documented layouts with Python's own struct and hashlib.

usage:
  recharge_reference.py template STYLE EXSTYLE COUNT X Y CX CY TITLE
      the in-memory dialog template as hex (TITLE: its GBK bytes as hex)
  recharge_reference.py shop
      dialog 296 as hex
  recharge_reference.py address BASE HALL USER TIME VSIGN AMOUNT KEY
      the signed recharge address
"""
import hashlib
import struct
import sys


def utf16(text):
    return text.encode("utf-16-le") + b"\0\0"


def template(style, exstyle, count, x, y, cx, cy, title):
    block = struct.pack("<IIHhhhh", style, exstyle, count, x, y, cx, cy)
    block += struct.pack("<HH", 0, 0) + utf16(title)
    block += struct.pack("<H", 11) + utf16("ARIAL")
    return block


def shop():
    block = struct.pack("<IIHhhhh", 0x80C800C0, 0, 1, 0, 0, 300, 167)
    block += struct.pack("<HH", 0, 0) + utf16("Dialog") + struct.pack("<H", 10) + utf16("System")
    block += b"\0" * (-len(block) % 4)
    block += struct.pack("<IIhhhhH", 0x50020000, 0, 13, 21, 19, 8, 1072)
    block += struct.pack("<HH", 0xFFFF, 0x0082) + utf16("Static") + struct.pack("<H", 0)
    return block


def address(base, hall, user, time, vsign, amount, key):
    source = "hall_id%sgame_id475game_codeqomiuser_id%sunix_time%s%s" % (hall, user, time, key)
    sign = hashlib.md5(source.encode("ascii")).hexdigest()
    return ("%s?hall_id=%s&game_id=475&game_code=qomi&uid=%s&sign=%s&unix_time=%s&v_sign=%s&init_money=%s"
            % (base, hall, user, sign, time, vsign, amount))


def main():
    kind = sys.argv[1]
    if kind == "template":
        numbers = [int(v, 0) for v in sys.argv[2:9]]
        sys.stdout.write(template(*numbers, bytes.fromhex(sys.argv[9]).decode("gbk")).hex())
    elif kind == "shop":
        sys.stdout.write(shop().hex())
    else:
        sys.stdout.write(address(*sys.argv[2:9]))


main()
