#!/usr/bin/python3
"""Prints the sign-in service's query address and claim address, one a line,
as the service expects them.

usage: checkin_urls.py BASE USER_ID NAME_HEX DEVICE_ID IP TIME

NAME_HEX is the name's bytes (GBK) in hexadecimal; TIME is in seconds.
"""
import hashlib
import sys
import urllib.parse

base, user, name_hex, device, ip, seconds = sys.argv[1:7]
milliseconds = seconds + "000"
key = hashlib.md5(("175|%s|%s" % (user, milliseconds)).encode("ascii")).hexdigest()
name = urllib.parse.quote(bytes.fromhex(name_hex), safe="")
device = urllib.parse.quote(device, safe="")
print("%sGetCheckInByPeriod?actid=175&deviceid=%s&ip=%s&Key=%s&IsTrunk=false&time=%s&UserId=%s&UserName=%s"
      % (base, device, ip, key, milliseconds, user, name))
print("%saddcheckin?actid=175&userid=%s&username=%s&deviceid=%s&ip=%s&time=%s&key=%s"
      % (base, user, name, device, ip, milliseconds, key))
