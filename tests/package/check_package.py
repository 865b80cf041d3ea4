#!/usr/bin/python3
"""The program as its Debian package installs it, checked without touching
the machine's own system: scripts/package.sh packages the tests' build, the
package is unpacked into a scratch root, and there

- the desktop entry and the AppStream metainfo pass their validators, and
  what they name (the command, the icon, the desktop entry) is installed;
- the files lie in Debian's layout of a game (the programs in
  /usr/lib/games/qomi, the data in /usr/share/games/qomi), each with its
  checksum; the package depends on the skin's fonts, and its version is the
  one of this commit, greater than the one before's;
- `qomi --help` and `qomi --version` print and end, and the manual page
  names every option the help names;
- the installed `qomi` command passes its arguments on to the client and,
  without any, plays the local game headless to the table for a player
  whose HOME is a scratch folder; every file the game wrote is in that
  home's XDG folders of the program, none in the unpacked /usr;
- a second player (another home, with XDG folders of their own) and a
  reinstall over the first leave each player's settings, replays and
  quick-set amounts as they were.

usage: check_package.py SOURCE_FOLDER BUILD_FOLDER WORK_FOLDER
"""
import configparser
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SOURCE, BUILD, WORK = sys.argv[1:4]
ROOT = os.path.join(WORK, "root")
PROGRAM = os.path.join(ROOT, "usr/lib/games/qomi")
DATA = os.path.join(ROOT, "usr/share/games/qomi")
# The faces the skin's texts are drawn with.
FONTS = ("fonts-wqy-zenhei", "fonts-wqy-microhei")
# The server's log line of the client's request from its seat at the table.
AT_TABLE = "chair 0 request 401020"
# Waits end at these deadlines only when something went wrong.
SESSION_LIMIT = 180
END_LIMIT = 60

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def run(*command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(command), result.returncode, result.stdout))
    return result.stdout


def install(package):
    """Unpacks the package over the scratch root, as an install or upgrade lays out its files."""
    run("dpkg-deb", "-x", package, ROOT)


def snapshot(folder):
    """Every path under the folder with its kind, size and change time."""
    seen = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            status = os.lstat(path)
            seen[path] = (status.st_mode, status.st_size, status.st_mtime_ns)
    return seen


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, _, files in os.walk(folder) for name in files)


def read_ini(path):
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.optionxform = str
    ini.read(path, encoding="latin-1")
    return ini


class Player:
    """A player of the machine: a home of their own and, when given, XDG
    folders outside it."""

    def __init__(self, name, xdg=False):
        self.home = os.path.join(WORK, name)
        os.makedirs(self.home)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
        self.env.update(HOME=self.home, QOMI_HEADLESS="1")
        self.env.pop("QOMI_INI", None)
        if xdg:
            self.env.update(XDG_CONFIG_HOME=os.path.join(self.home, "cfg"),
                            XDG_STATE_HOME=os.path.join(self.home, "var"),
                            XDG_DATA_HOME=os.path.join(self.home, "files"))
        base = lambda variable, default: self.env.get(variable, os.path.join(self.home, default))
        self.config = os.path.join(base("XDG_CONFIG_HOME", ".config"), "qomi")
        self.state = os.path.join(base("XDG_STATE_HOME", ".local/state"), "qomi")
        self.data = os.path.join(base("XDG_DATA_HOME", ".local/share"), "qomi")
        self.runs = 0

    def session_ini(self):
        return os.path.join(self.config, "session", "qomi.ini")

    def play_to_the_table(self):
        """Starts the installed game, waits until the client sits at the table,
        ends the session with SIGTERM and waits for its end."""
        self.runs += 1
        log_path = os.path.join(WORK, "%s-%d.log" % (os.path.basename(self.home), self.runs))
        # The game server's log of the session, in the state folder: the earlier session's goes first.
        server_log = os.path.join(self.state, "session", "game_server.log")
        if os.path.exists(server_log):
            os.remove(server_log)
        with open(log_path, "w") as log:
            session = subprocess.Popen([os.path.join(ROOT, "usr/games/qomi")], env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + SESSION_LIMIT
        while not os.path.exists(server_log) or AT_TABLE not in open(server_log, errors="replace").read():
            if session.poll() is not None or time.monotonic() > deadline:
                os.killpg(session.pid, signal.SIGKILL)
                sys.exit("the session did not reach the table:\n" + open(log_path, errors="replace").read())
            time.sleep(0.1)
        os.killpg(session.pid, signal.SIGTERM)
        try:
            status = session.wait(END_LIMIT)
        except subprocess.TimeoutExpired:
            os.killpg(session.pid, signal.SIGKILL)
            sys.exit("the session did not end on SIGTERM:\n" + open(log_path, errors="replace").read())
        check(status == 128 + signal.SIGTERM, "the session ended with %d" % status)
        # The client ended in order: it saved its settings.
        check("GAMESET" in read_ini(self.session_ini()), "no settings saved in " + self.session_ini())

    def check_files_in_their_folders(self):
        """Every file the game wrote is under one of the player's three folders."""
        written = [os.path.join(self.home, f) for f in files_under(self.home)]
        check(written, "the game wrote nothing under " + self.home)
        for path in written:
            check(any(path.startswith(folder + "/") for folder in (self.config, self.state, self.data)),
                  "%s is outside the player's folders" % path)
        check(os.path.isfile(os.path.join(self.state, "GameRun.log")), "no run log in " + self.state)
        check(os.path.isdir(os.path.join(self.data, "hall", "users")), "no users' folder in " + self.data)


def check_desktop_files():
    applications = glob.glob(os.path.join(ROOT, "usr/share/applications/*.desktop"))
    metainfo = glob.glob(os.path.join(ROOT, "usr/share/metainfo/*.metainfo.xml"))
    if not check(len(applications) == 1 and len(metainfo) == 1, "one desktop entry and one metainfo file"):
        return
    for command in (["desktop-file-validate", applications[0]],
                    ["appstreamcli", "validate", "--no-net", metainfo[0]]):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0 and "E:" not in result.stdout and "W:" not in result.stdout,
              "%s:\n%s" % (" ".join(command), result.stdout))
    entry = configparser.ConfigParser(interpolation=None)
    entry.read(applications[0])
    desktop = entry["Desktop Entry"]
    check(os.access(ROOT + desktop["Exec"].split()[0], os.X_OK), "the entry starts " + desktop["Exec"])
    for size in (16, 32, 48, 64, 128, 256):
        check(os.path.isfile(os.path.join(ROOT, "usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, desktop["Icon"]))),
              "no %d pixel icon %s" % (size, desktop["Icon"]))
    launchable = os.path.basename(applications[0])
    check("<launchable type=\"desktop-id\">%s</launchable>" % launchable in open(metainfo[0]).read(),
          "the metainfo does not launch " + launchable)


def check_layout(package):
    for name in ("skins", "cursors", "hall"):
        data = os.path.join(DATA, name)
        check(os.path.isdir(data) and not os.path.islink(data), "no data folder " + data)
        check(os.path.realpath(os.path.join(PROGRAM, name)) == data, "the program folder does not link " + data)
    for program in ("qomi", "qomi-webview", "localgame/local_game_server", "localgame/hall.py"):
        check(os.access(os.path.join(PROGRAM, program), os.X_OK), "no program " + program)
    check(not os.path.exists(os.path.join(ROOT, "usr/lib/qomi")), "files in /usr/lib/qomi")
    listed = run("dpkg-deb", "-I", package, "md5sums").splitlines()
    files = [os.path.relpath(os.path.join(top, name), ROOT) for top, _, names in os.walk(os.path.join(ROOT, "usr"))
             for name in names if not os.path.islink(os.path.join(top, name))]
    check(sorted(line.split(None, 1)[1] for line in listed) == sorted(files), "md5sums does not list every file")
    result = subprocess.run(["md5sum", "--check", "--quiet"], cwd=ROOT, input="\n".join(listed) + "\n", text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    check(result.returncode == 0, "md5sums:\n" + result.stdout)


def check_control(package):
    depends = [item.split()[0] for item in run("dpkg-deb", "-f", package, "Depends").split(",")]
    for font in FONTS:
        check(font in depends, "the package does not depend on " + font)
    version = run("dpkg-deb", "-f", package, "Version").strip()
    script = os.path.join(SOURCE, "scripts/version.sh")
    check(version == run(script, SOURCE).strip(), "the package's version %s is not this commit's" % version)
    if subprocess.run(["git", "-C", SOURCE, "rev-parse", "-q", "--verify", "HEAD~1"],
                      stdout=subprocess.DEVNULL).returncode == 0:
        before = run(script, SOURCE, "HEAD~1").strip()
        check(subprocess.run(["dpkg", "--compare-versions", before, "lt", version]).returncode == 0,
              "the version %s is not greater than the one before, %s" % (version, before))


def check_help_and_manual(env):
    command = os.path.join(ROOT, "usr/games/qomi")
    shown = {}
    for option in ("--help", "--version"):
        result = subprocess.run([command, option], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, timeout=END_LIMIT)
        shown[option] = result.stdout
        check(result.returncode == 0 and result.stdout.strip(), "qomi %s printed:\n%s" % (option, result.stdout))
    version = run("dpkg-deb", "-f", glob.glob(os.path.join(WORK, "package/*.deb"))[0], "Version").strip()
    check(shown["--version"].strip() == "qomi " + version, "qomi --version: " + shown["--version"])
    manual = subprocess.run(["zcat", os.path.join(ROOT, "usr/share/man/man6/qomi.6.gz")], stdout=subprocess.PIPE,
                            text=True).stdout.replace("\\-", "-")
    for option in sorted(set(re.findall(r"--[a-z]+", shown["--help"]))):
        check(option in manual, "the manual page does not name " + option)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(ROOT)
    # The sanitised client's leak check leaves out the font library's own blocks.
    suppressions = os.path.join(WORK, "foreign-leaks.supp")
    with open(suppressions, "w") as f:
        f.write("leak:libfontconfig.so\nleak:libdbus-1.so\n")
    os.environ["LSAN_OPTIONS"] = "suppressions=" + suppressions
    package = run(os.path.join(SOURCE, "scripts/package.sh"), "--build", BUILD, "--out",
                  os.path.join(WORK, "package"), "--quick").split()[-1]
    install(package)
    check(os.path.isfile(os.path.join(PROGRAM, "installed")), "the program folder has no install marker")
    check_desktop_files()
    check_layout(package)
    check_control(package)

    installed = snapshot(ROOT)
    first = Player("first")
    check_help_and_manual(first.env)
    # The command passes its arguments on to the client, which names the
    # player's folders.
    folders = subprocess.run([os.path.join(ROOT, "usr/games/qomi"), "--folders"], env=first.env,
                             stdout=subprocess.PIPE, text=True, timeout=END_LIMIT).stdout
    check(folders == "config %s/\nstate %s/\ndata %s/\n" % (first.config, first.state, first.data),
          "qomi --folders printed:\n" + folders)
    first.play_to_the_table()
    first.check_files_in_their_folders()
    check(snapshot(ROOT) == installed, "the game wrote under the unpacked root: %s" % sorted(
        set(snapshot(ROOT).items()) - set(installed.items())))

    # The first player's settings, a replay and the quick-set amounts.
    ini = read_ini(first.session_ini())
    ini["GAMESET"]["SoundVolume"] = "37"
    with open(first.session_ini(), "w", encoding="latin-1") as out:
        ini.write(out, space_around_delimiters=False)
    replay = os.path.join(first.data, "hall", "replays", "777", "table", "game.kvrep")
    os.makedirs(os.path.dirname(replay))
    with open(replay, "wb") as f:
        f.write(b"a recorded game")
    amounts = os.path.join(first.data, "hall", "users", "777.dat")
    with open(amounts, "w") as f:
        f.write("[FIXDEPOSIT]\r\nAutoFix=30000\r\nbAutoFix=1\r\n")
    kept = {path: open(path, "rb").read() for path in (replay, amounts)}

    # A second player, then the first again after a reinstall over the package.
    second = Player("second", xdg=True)
    second.play_to_the_table()
    second.check_files_in_their_folders()
    install(package)
    reinstalled = snapshot(ROOT)
    first.play_to_the_table()
    first.check_files_in_their_folders()
    check(snapshot(ROOT) == reinstalled, "the game wrote under the reinstalled root")
    check(read_ini(first.session_ini())["GAMESET"].get("SoundVolume") == "37",
          "the first player's settings were lost:\n" + open(first.session_ini()).read())
    for path, content in kept.items():
        check(os.path.isfile(path) and open(path, "rb").read() == content, path + " was not kept")
    check(read_ini(second.session_ini())["GAMESET"].get("SoundVolume") == "0",
          "the second player has the first one's settings")
    check(not os.path.exists(os.path.join(second.data, "hall", "replays")), "the second player has replays")
    if failures:
        sys.exit("%d checks failed" % len(failures))
    print("the installed package keeps every player's files in their home")


if __name__ == "__main__":
    main()
