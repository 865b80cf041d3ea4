#!/usr/bin/python3
"""Writes the files of a local session into a folder of its own, so that the
client's own qomi.ini and wqtz.ini stay as they are:

  SESSION/qomi.ini  the client's qomi.ini (when there is one) with the session's
                    web keys ([WEB] CheckinBase and ShopHost naming WEB_HOST),
                    a game key ([NETKEYS] Slot2) and a recharge signing key
                    ([WEB] RechargeKey) made anew for each session, so that
                    no other account knows them, and [Paths] SystemFolder
                    naming SESSION, so that the client keeps its machine file
                    there; the client is given it with QOMI_INI. The sections
                    the player's choices are saved in ([GAMESET], the
                    settings board's; [DEPOSIT], the amounts the safe box's
                    dialogs remember) are the session's earlier ones, so that
                    they last from one session to the next
  SESSION/wqtz.ini  that machine file: [SYSTEM] ExePath names the hall program
                    in HALL_FOLDER; its other keys (the machine id) are the
                    session's earlier ones, else the client's

SETTINGS_FOLDER is the client's folder of its qomi.ini and, unless that names
another, of its machine file. When the player names another program ini with
QOMI_INI, the session's starts from that one instead.

usage: session_files.py SETTINGS_FOLDER HALL_FOLDER SESSION_FOLDER WEB_HOST
"""
import configparser
import os
import secrets
import string
import sys

import checked_files
# The sections of the session's ini that the client writes for the player.
PLAYER_SECTIONS = ("GAMESET", "DEPOSIT")


def read(path):
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.optionxform = str
    text = checked_files.read_checked(path)
    if text is not None:
        # latin-1 keeps the GBK bytes of the client's texts as they are.
        ini.read_string(text.decode("latin-1"), source=path)
    return ini


def write(ini, path):
    """Written beside and renamed over, so that an end at any moment leaves
    the earlier file or the new one, never an empty one."""
    temporary = "%s.tmp-%d" % (path, os.getpid())
    with open(temporary, "w", encoding="latin-1") as out:
        ini.write(out, space_around_delimiters=False)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, path)


def section(ini, name):
    """The section of that name in any case (the client reads it so), made when missing."""
    for existing in ini.sections():
        if existing.lower() == name.lower():
            return existing
    ini.add_section(name)
    return name


def get(ini, name, key):
    for named in (s for s in ini.sections() if s.lower() == name.lower()):
        for existing, value in ini.items(named):
            if existing.lower() == key.lower():
                return value
    return ""


def put(ini, name, key, value):
    named = section(ini, name)
    for existing in [k for k in ini.options(named) if k.lower() == key.lower()]:
        ini.remove_option(named, existing)
    ini.set(named, key, value)


def keep_player_sections(settings, earlier):
    """The player's sections of the earlier ini replace the program ini's."""
    for name in PLAYER_SECTIONS:
        saved = [s for s in earlier.sections() if s.lower() == name.lower()]
        if not saved:
            continue
        for existing in [s for s in settings.sections() if s.lower() == name.lower()]:
            settings.remove_section(existing)
        settings.add_section(name)
        for named in saved:
            for key, value in earlier.items(named):
                put(settings, name, key, value)


def main():
    settings_folder, hall_folder, session_folder, web_host = sys.argv[1:5]
    settings = read(os.environ.get("QOMI_INI") or os.path.join(settings_folder, "qomi.ini"))
    session_ini = os.path.join(session_folder, "qomi.ini")
    if os.path.exists(session_ini):
        keep_player_sections(settings, read(session_ini))
    system_folder = get(settings, "Paths", "SystemFolder").strip() or settings_folder
    put(settings, "WEB", "CheckinBase", "http://%s/days30" % web_host)
    put(settings, "WEB", "ShopHost", web_host)
    put(settings, "NETKEYS", "Slot2", secrets.token_hex(16))
    # The client takes a recharge key of 16 lower-case letters and digits.
    put(settings, "WEB", "RechargeKey",
        "".join(secrets.choice(string.ascii_lowercase + string.digits) for _ in range(16)))
    put(settings, "Paths", "SystemFolder", session_folder)
    write(settings, session_ini)

    machine_path = os.path.join(session_folder, "wqtz.ini")
    machine = read(machine_path if os.path.exists(machine_path) else os.path.join(system_folder, "wqtz.ini"))
    put(machine, "SYSTEM", "ExePath", os.path.join(hall_folder, "hall"))
    write(machine, machine_path)


if __name__ == "__main__":
    try:
        main()
    except (OSError, configparser.Error, checked_files.Fault) as error:
        sys.exit("session_files.py: %s" % error)
