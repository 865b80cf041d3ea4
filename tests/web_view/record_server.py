#!/usr/bin/python3
"""A small HTTP server for the web view tests. It listens on 127.0.0.1 on a
port of its own choosing, writes that port to PORT_FILE once it listens, and
appends one JSON line per request (method, path, headers, body as latin-1)
to LOG_FILE before answering.

usage: record_server.py PORT_FILE LOG_FILE

  /red            a page that is red all over
  /links?to=URL   a page that is one big link to URL
  /slow           sends the head of a page, then nothing for a minute
  POST /to-file   answered with a redirect to file:///etc/hostname
  anything else   a small white page
"""
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOG_LOCK = threading.Lock()


def page(body_style, content=""):
    return ("<!DOCTYPE html><html><head><style>html,body{margin:0;height:100%%;%s}"
            "a{display:block;width:100%%;height:100%%}</style></head><body>%s</body></html>"
            % (body_style, content)).encode("utf-8")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()},
                 "body": body.decode("latin-1")}
        with LOG_LOCK, open(self.server.log_file, "a") as log:
            log.write(json.dumps(entry) + "\n")

    def answer(self, content):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def do_GET(self):
        self.record(b"")
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/red":
            self.answer(page("background:#ff0000"))
        elif url.path == "/links":
            target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
            self.answer(page("background:#00ff00", '<a href="%s"></a>' % target.replace('"', "&quot;")))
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
        self.answer(page("background:#ff0000"))


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.log_file = sys.argv[2]
    temporary = sys.argv[1] + ".tmp"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(temporary, sys.argv[1])
    server.serve_forever()


main()
