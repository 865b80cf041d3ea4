#!/usr/bin/python3
"""A small HTTP server of the local session (the advert page, the sign-in
service, the recharge and shop pages) and of the tests of the web pages. It listens on 127.0.0.1 on a port of its own choosing, writes that
port to PORT_FILE once it listens, and appends one JSON line per request
(method, path, headers, body as latin-1, arrival time) to LOG_FILE before
answering.

usage: web_server.py PORT_FILE LOG_FILE [--session]

It answers only connections of its own user (another account's are closed
unanswered), and its two files are its user's alone (mode 0600): the log
holds each request's signature.

With --session (the local session's) the advert page is the game's own, in
GBK: a header with three tabs, the news (the default), how to play
(?tab=rules) and the table's rankings (?tab=ranking, the ranking the local
game server sends), each a page of its own at the same address.

  /red            a page that is red all over
  /links?to=URL   a page that is one big link to URL
  /slow           sends the head of a page, then nothing for a minute
  /advert/window/<game>/jq.htm
                  without --session, the advert page of the tests: orange (#ff8000) but for its links: the
                  platform's own at the top left, 60 x 40 each ("kvtnew:" and
                  "kvtold:" to /from-advert/new and /from-advert/old on this
                  server, "kvtapp://changeclothing/"), and two links
                  "刷新排名", each loading /rank/<n> into a small frame of its own;
                  with the query "script" its script navigates to the "kvtnew:"
                  link ten times, 20 ms apart, then to "kvtold:" /from-advert/done
  /recharge       the recharge page: orange all over
  /egg/exchangeredpack.aspx  the shop's exchange page: purple all over
  POST /to-file   answered with a redirect to file:///etc/hostname
  anything else   a small white page

While a file LOG_FILE.hold exists, a GET is recorded and then answered only
once the file is gone (tests see what a page shows while it loads).

The sign-in service answers POST /<script>/Checkin/GetCheckInByPeriod (the
calendar) and POST /<script>/Checkin/addcheckin (a claim) by the script:

  days30...  a calendar of 30 days, days 1-3 claimed, "Status" 1; the first
             claim of each such script (days30, days30b ...) succeeds with
             500 silver, later ones fail ("Status" 0); days30week has days
             1-6 claimed (today the seventh, a silver day)
  days29     the same calendar without its last day
  closed     30 days with "Status" 0 (today is signed in already)
  texttype   "Status":"1", a text where a number belongs
  notjson    an HTML page
  redirect   302 to the days30 script's address
  megabyte   a calendar padded past one megabyte
  stall      the head of a reply, then nothing for a minute
"""
import json
import os
import re
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOG_LOCK = threading.Lock()
JSON = "application/json; charset=utf-8"
# The sign-in scripts whose claim has been answered once.
CLAIMED = set()


def private_file(path, mode):
    """Opens a file only its owner may read or write."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | (os.O_APPEND if mode == "a" else os.O_TRUNC), 0o600)
    os.fchmod(fd, 0o600)  # a file of an earlier run may have been open to others
    return os.fdopen(fd, mode)


def peer_user(connection):
    """The user owning the loopback socket at the other end of the
    connection, from the kernel's socket table; None when it is not there."""
    def table_address(address):
        host, port = address[:2]
        return "%08X:%04X" % (struct.unpack("=I", socket.inet_aton(host))[0], port)
    wanted = (table_address(connection.getpeername()), table_address(connection.getsockname()))
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if (fields[1], fields[2]) == wanted:
                return int(fields[7])
    return None


class OwnUserServer(ThreadingHTTPServer):
    def verify_request(self, request, client_address):
        return peer_user(request) == os.geteuid()


def page(body_style, content=""):
    return ("<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%%;%s}"
            "a{display:block;width:100%%;height:100%%}</style></head><body>%s</body></html>"
            % (body_style, content)).encode("utf-8")


def advert_page(host, script=False):
    # The host comes from the request; it only ever reaches an attribute or a script's string.
    host = re.sub(r"[^0-9A-Za-z.:\-]", "", host)
    style = ("html,body{margin:0;height:100%;background:#ff8000}"
             "a.own{position:absolute;top:0;width:60px;height:40px;display:block;color:#ff8000}"
             "iframe{width:2px;height:2px;border:0}")
    links = ('<a class="own" style="left:0" href="kvtnew://%s/from-advert/new">new</a>'
             '<a class="own" style="left:60px" href="kvtold://%s/from-advert/old">old</a>'
             '<a class="own" style="left:120px" href="kvtapp://changeclothing/">app</a>' % (host, host))
    ranks = ('<p style="position:absolute;top:44px;margin:0">'
             '<a href="/rank/1" target="rank1">刷新排名</a> <a href="/rank/2" target="rank2">刷新排名</a> '
             '<a href="/rank/3" target="rank1">排名</a></p>'
             '<iframe name="rank1"></iframe><iframe name="rank2"></iframe>')
    if script:
        ranks += ('<script>for (let i = 0; i <= 10; ++i) setTimeout(() => { location.href = i < 10 ? '
                  '"kvtnew://%s/from-advert/new" : "kvtold://%s/from-advert/done"; }, 20 * i);</script>' % (host, host))
    return ('<!DOCTYPE html><html><head><meta charset="utf-8"><style>%s</style></head><body>%s%s</body></html>'
            % (style, links, ranks)).encode("utf-8")


# The local session's advert pages: (tab, title, body) in the order of the tabs.
SESSION_TABS = [
    ("news", "新闻", [
        "<b>幸运抽奖</b>：每打五局抽奖一次",
        "<b>十局宝箱</b>：每天最多开启五次",
        "<b>每日签到</b>：连续签到奖励更多",
        "<b>保险箱</b>：存取银子凭保护密码",
    ]),
    ("rules", "玩法", [
        "两人对局，起手十三张",
        "开局可<b>加倍</b>，再可<b>换牌</b>",
        "可吃、碰、杠，听牌有提示",
        "中途退出扣八倍底银与八分",
    ]),
    ("ranking", "排行", None),
]
# The day's ranking the local game server sends (its activities' script).
SESSION_RANKING = [("东风", 82000), ("南风", 64000), ("西风", 51000), ("player", 1000)]


def session_advert_page(query):
    tab = urllib.parse.parse_qs(query).get("tab", ["news"])[0]
    if tab not in [name for name, _, _ in SESSION_TABS]:
        tab = "news"
    style = ("body{margin:0;font:12px/1.4 'WenQuanYi Zen Hei',sans-serif;color:#3a2a10;"
             "background:#f6efd8}"
             "h1{margin:0;padding:3px 8px;font-size:13px;color:#fce9a8;background:#2f6b3a;"
             "border-bottom:2px solid #c9a040}"
             "nav{display:flex;border-bottom:1px solid #d8c690;background:#ece0b8}"
             "nav a{flex:1;text-align:center;padding:2px 0;color:#2f6b3a;text-decoration:none}"
             "nav a.on{background:#f6efd8;font-weight:bold;color:#8a2a10}"
             "ul{margin:4px 0;padding:0 8px 0 22px}li{margin:2px 0}"
             "table{width:100%;border-collapse:collapse;margin:2px 0}"
             "td{padding:1px 8px;border-bottom:1px dotted #d8c690}td.n{text-align:right}")
    tabs = "".join('<a href="?tab=%s"%s>%s</a>' % (name, ' class="on"' if name == tab else "", title)
                   for name, title, _ in SESSION_TABS)
    lines = next(body for name, _, body in SESSION_TABS if name == tab)
    if lines is None:
        rows = "".join('<tr><td>%d</td><td>%s</td><td class="n">%d 两</td></tr>' % (rank, name, silver)
                       for rank, (name, silver) in enumerate(SESSION_RANKING, 1))
        content = "<table>%s</table>" % rows
    else:
        content = "<ul>%s</ul>" % "".join("<li>%s</li>" % line for line in lines)
    return ('<!DOCTYPE html><html><head><meta charset="gbk"><title>二人麻将</title><style>%s</style></head>'
            '<body><h1>二人麻将 · 本地牌局</h1><nav>%s</nav>%s</body></html>'
            % (style, tabs, content)).encode("gbk")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()},
                 "body": body.decode("latin-1"), "time": time.time()}
        with LOG_LOCK, private_file(self.server.log_file, "a") as log:
            log.write(json.dumps(entry) + "\n")

    def answer(self, content, kind="text/html; charset=utf-8"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def do_GET(self):
        self.record(b"")
        while os.path.exists(self.server.hold_file):
            time.sleep(0.05)
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/red":
            self.answer(page("background:#ff0000"))
        elif url.path == "/links":
            target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
            self.answer(page("background:#00ff00", '<a href="%s"></a>' % target.replace('"', "&quot;")))
        elif re.match(r"^/advert/window/\d+/jq\.htm$", url.path) and self.server.session:
            self.answer(session_advert_page(url.query), "text/html; charset=gbk")
        elif re.match(r"^/advert/window/\d+/jq\.htm$", url.path):
            self.answer(advert_page(self.headers.get("Host", ""), url.query == "script"))
        elif url.path == "/recharge":
            self.answer(page("background:#ff8000"))
        elif url.path == "/egg/exchangeredpack.aspx":
            self.answer(page("background:#8000ff"))
        elif url.path == "/slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"<html><body>")
            self.wfile.flush()
            time.sleep(60)
        elif url.path == "/favicon.ico":
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.answer(page("background:#ffffff"))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.record(self.rfile.read(length))
        if self.path == "/to-file":
            self.send_response(303)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        sign_in = re.match(r"^/(\w+)/Checkin/(GetCheckInByPeriod|addcheckin)\?", self.path)
        if sign_in:
            self.sign_in(sign_in.group(1), sign_in.group(2) == "addcheckin")
            return
        self.answer(page("background:#ff0000"))

    def sign_in(self, script, claim):
        if script == "redirect":
            self.send_response(302)
            self.send_header("Location", self.path.replace("/redirect/", "/days30/", 1))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if script == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"{")
            self.wfile.flush()
            time.sleep(60)
            return
        if script == "notjson":
            self.answer(page("background:#ffffff"))
            return
        if script == "texttype":
            self.answer(b'{"Status":"1","Message":"ok","TotalJoinNum":3,"SilverNum":500}', JSON)
            return
        if claim:
            with LOG_LOCK:
                first = script not in CLAIMED
                CLAIMED.add(script)
            reply = {"Status": 1, "Message": "ok", "SilverNum": 500} if first and script.startswith("days30") \
                else {"Status": 0, "Message": "signed in already"}
        else:
            days = 29 if script == "days29" else 30
            # days30week: six days signed, today the seventh (a silver day).
            signed_days = 6 if script == "days30week" else 3
            reply = {"Status": 0 if script == "closed" else 1, "Message": "ok", "TotalJoinNum": 3,
                     "Reward": [{"IsRewarded": day <= signed_days, "ContinueJoinNum": day, "SilverNum": 500 + day}
                                for day in range(1, days + 1)]}
            if script == "megabyte":
                reply["Padding"] = "x" * (1 << 20)
        self.answer(json.dumps(reply).encode("utf-8"), JSON)


def main():
    server = OwnUserServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.log_file = sys.argv[2]
    server.hold_file = sys.argv[2] + ".hold"
    server.session = sys.argv[3:] == ["--session"]
    temporary = sys.argv[1] + ".tmp"
    try:
        with private_file(temporary, "w") as f:
            f.write(str(server.server_address[1]))
        os.rename(temporary, sys.argv[1])
    except OSError as error:
        sys.exit("web_server.py: %s" % error)
    server.serve_forever()


main()
