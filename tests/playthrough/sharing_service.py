#!/usr/bin/env python3
"""sharing_service.py <cert> <key> <database> [--host NAME] [--uploads-per-minute N]
                     [--page N] [--levels N LD L] [--faults LD L] [--hold FILE]
                     [--list-no-code] [--refuse-reports] [--long]
                     [--hold-list FILE] [--late SECONDS] [--upload-too-large]
                     [--claim-pages N] [--malformed-page N]
                     [--swap FILE CERT KEY] [--hold-reports FILE]
                     [--hold-uploads FILE] [--thumb-sizes WxH,...] [--names FILE]

A small level-sharing service of this project's own, for tests that have
one game upload a level and another download it. It keeps what it is sent:
uploads go into a sqlite3 database, and every reply is built from it.

It listens on 127.0.0.1 (a free port) with the certificate and key given,
prints "port <n>" and then "ready" on standard output, and ends when its
standard input closes, so it stops with the test that started it.

The requests and replies, as the game's client makes and reads them
(records are "key", byte 1, "value" pairs joined by byte 1, one record a
line):

  POST /prod/upload_level   multipart form: name, author, difficulty, and
                            file, a ZIP of "level.ld" and "level.l"
                            -> the new level's code ("L000-0001")
  GET /prod/list_levels2?category=<c>&page=<n>
                            -> thumbnail URL prefix, a line; the number of
                               pages, a line; one record per level of the
                               page (newest first, 8 a page unless --page
                               says how many)
  GET /prod/get_level?level=<code>
                            -> file URL prefix, a line; the level's record
  GET /files/<code>.l, <code>.ld
                            -> the level's map and data file, zlib streams
  GET /files/<code>.png, /thumbs/<code>.png
                            -> a thumbnail (the same small picture for all)
  GET /prod/report_level?level=<code>
                            -> "reported"; the level's count of reports
                               (the "reports" column) goes up by one

Errors answer with the statuses the client turns into its error keys: 500
("invalid") for an upload that lacks a text or a file, or a code it does
not know; 429 ("usagelimit") for uploads beyond the limit per minute; 404
for any other path.

--levels N LD L puts N levels in before the first request, "Level 1" to
"Level N" by "Sample", each with the data file LD and the map file L, the
newest first on the pages as uploads are.

--faults LD L makes the codes below answer as a service at fault would,
with the data file LD and the map file L where a level is sent at all:
  CUTF-0001  the map file's reply ends before the length it announced
  PREF-0001  the files' URL prefix names another host
  THMB-0001  no thumbnail (404)
  DAMG-0001  a map file that is no map (a zlib stream of other bytes)
They are not listed.

--list-no-code lists first on every page that holds levels a level whose id
"../secret" is no level code.

--refuse-reports answers every report with 500, as for a code the service
does not know, and counts none.

--hold FILE makes the code HOLD-0001 wait for its answer until FILE exists
(at most a minute), then answer as for a code the service does not know:
a test looks at the game while it waits.

--long puts in, after the --levels, a level whose name, author and
description are 10,000 letters each.

--hold-list FILE makes the first list request wait until FILE exists (at
most a minute); later ones answer at once.

--late SECONDS makes the code LATE-0001 answer as the level "L000-0001"
after that many seconds.

--upload-too-large answers every upload with 413.

--claim-pages N names N pages in every list reply, whatever it holds.

--malformed-page N answers page N of the list with a reply that is no page
(no page count).

--swap FILE CERT KEY: once FILE exists, every new connection gets that
certificate and key instead.

--hold-reports FILE and --hold-uploads FILE make every report or upload
wait for its answer until FILE exists (at most a minute).

--thumb-sizes WxH,... sends the list's thumbnails in those sizes, one
opaque magenta picture each, level n (from 1) in the size n modulo their
number (the first size for the last of them).

--names FILE puts in, after the other levels, a level per line of the
UTF-8 file FILE, named by the line, in which the two characters "\r" stand
for a carriage return.

Besides the faults above, NPNG-0001 sends a thumbnail that is no picture,
and EMPT-0001 answers its record with a 200 and no body.
"""

import argparse
import http.server
import io
import os
import sqlite3
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zipfile
import zlib

FAULTS = ("CUTF-0001", "PREF-0001", "THMB-0001", "DAMG-0001", "NPNG-0001", "EMPT-0001")


def png_picture(width=4, height=4, colour=b"\x40\x90\xa0"):
    """An opaque picture of one colour, as a thumbnail."""
    raw = b"".join(b"\0" + colour * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0,
                                                              0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


THUMBNAIL = png_picture()


class Store:
    def __init__(self, path, per_minute, page_size):
        self.db = sqlite3.connect(path, check_same_thread=False)
        self.lock = threading.Lock()
        self.per_minute = per_minute
        self.page_size = page_size
        self.recent = []
        with self.lock:
            self.db.execute("CREATE TABLE IF NOT EXISTS levels (n INTEGER PRIMARY KEY, "
                            "code TEXT UNIQUE, name TEXT, author TEXT, difficulty TEXT, "
                            "ld BLOB, l BLOB, reports INTEGER DEFAULT 0, desc TEXT DEFAULT '')")
            self.db.commit()

    def upload(self, name, author, difficulty, ld, l, limited=True, desc=""):
        """The new code, or the status of the refusal."""
        with self.lock:
            now = time.monotonic()
            self.recent = [t for t in self.recent if now - t < 60]
            if limited and len(self.recent) >= self.per_minute:
                return 429
            if limited:
                self.recent.append(now)
            cur = self.db.execute("INSERT INTO levels (name, author, difficulty, ld, l, desc) "
                                  "VALUES (?, ?, ?, ?, ?, ?)",
                                  (name, author, difficulty, ld, l, desc))
            # Four and four around a "-", the form the game's code entry
            # takes from the clipboard.
            code = "L%03d-%04d" % (cur.lastrowid // 10000, cur.lastrowid % 10000)
            self.db.execute("UPDATE levels SET code = ? WHERE n = ?", (code, cur.lastrowid))
            self.db.commit()
            return code

    def page(self, page):
        size = self.page_size
        with self.lock:
            total = self.db.execute("SELECT COUNT(*) FROM levels").fetchone()[0]
            rows = self.db.execute("SELECT code, name, author, difficulty, desc FROM levels "
                                   "ORDER BY n DESC LIMIT ? OFFSET ?",
                                   (size, size * page)).fetchall()
        return max(1, (total + size - 1) // size), rows

    def level(self, code):
        with self.lock:
            return self.db.execute("SELECT code, name, author, difficulty, ld, l, desc "
                                   "FROM levels WHERE code = ?", (code,)).fetchone()

    def report(self, code):
        with self.lock:
            cur = self.db.execute("UPDATE levels SET reports = reports + 1 WHERE code = ?",
                                  (code,))
            self.db.commit()
            return cur.rowcount == 1


def record(code, name, author, difficulty, desc=""):
    fields = [("id", code), ("name", name), ("author", author), ("difficulty", difficulty),
              ("desc", desc)]
    return "\x01".join(k + "\x01" + v for k, v in fields) + "\n"


def plain(text):
    """A text fit for a record: no byte 1, no line break."""
    return isinstance(text, str) and not any(c in text for c in "\x01\r\n")


def multipart(content_type, body):
    """The fields of a multipart form, by name."""
    marker = "boundary="
    at = content_type.find(marker)
    if at < 0:
        return None
    boundary = b"--" + content_type[at + len(marker):].strip().encode("latin-1")
    fields = {}
    for part in body.split(boundary)[1:]:
        if part.startswith(b"--"):
            break
        head, sep, value = part.partition(b"\r\n\r\n")
        if not sep:
            return None
        name = None
        for item in head.decode("latin-1").split(";"):
            item = item.strip()
            if item.startswith("name="):
                name = item[5:].strip('"')
        if name is not None:
            fields[name] = value[:-2] if value.endswith(b"\r\n") else value
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("service: " + (fmt % args) + "\n")

    def reply(self, status, body=b""):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def prefix(self, folder):
        return "https://%s/%s/" % (self.server.public_host, folder)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        store = self.server.store
        if url.path == "/prod/list_levels2":
            try:
                page = max(0, int(query.get("page", "0")))
            except ValueError:
                return self.reply(500, "bad page")
            hold = self.server.hold_list
            if hold:
                self.server.hold_list = None
                end = time.monotonic() + 60
                while not os.path.exists(hold) and time.monotonic() < end:
                    time.sleep(0.05)
            if page == self.server.malformed_page:
                return self.reply(200, self.prefix("thumbs") + "\nno page count here\n")
            pages, rows = store.page(page)
            if self.server.claim_pages:
                pages = self.server.claim_pages
            if self.server.list_no_code and rows:
                rows = [("../secret", "Not a level", "Sample", "", "")] + rows
            text = self.prefix("thumbs") + "\n%d\n" % pages
            return self.reply(200, text + "".join(record(*r) for r in rows))
        if url.path == "/prod/get_level":
            code = query.get("level", "")
            if code == "LATE-0001" and self.server.late:
                time.sleep(self.server.late)
                found = store.level("L000-0001")
                return self.reply(200, self.prefix("files") + "\n" +
                                  record("LATE-0001", *found[1:4], found[6]))
            if code == "HOLD-0001" and self.server.hold:
                end = time.monotonic() + 60
                while not os.path.exists(self.server.hold) and time.monotonic() < end:
                    time.sleep(0.05)
            if code == "EMPT-0001" and code in self.server.faults:
                return self.reply(200, b"")
            if code in self.server.faults:
                prefix = ("https://elsewhere.example/files/" if code == "PREF-0001"
                          else self.prefix("files"))
                return self.reply(200, prefix + "\n" + record(code, "At fault", "Sample", ""))
            found = store.level(code)
            if found is None:
                return self.reply(500, "unknown level")
            return self.reply(200, self.prefix("files") + "\n" + record(*found[:4], found[6]))
        if url.path == "/prod/report_level":
            held(self.server.hold_reports)
            if self.server.refuse_reports or not store.report(query.get("level", "")):
                return self.reply(500, "unknown level")
            return self.reply(200, "reported")
        folder, _, file = url.path.lstrip("/").partition("/")
        code, dot, kind = file.rpartition(".")
        if code == "LATE-0001":
            code = "L000-0001"
        if folder == "files" and dot and code in self.server.faults:
            return self.fault(code, kind)
        if folder in ("files", "thumbs") and dot:
            found = store.level(code)
            if found is not None and kind == "png" and folder == "thumbs" and \
                    self.server.thumbs:
                n = int(code[-4:]) + 10000 * int(code[1:4])
                return self.reply(200, self.server.thumbs[n % len(self.server.thumbs)])
            if found is not None and kind == "png":
                return self.reply(200, THUMBNAIL)
            if found is not None and folder == "files" and kind in ("ld", "l"):
                return self.reply(200, zlib.compress(found[4] if kind == "ld" else found[5]))
        return self.reply(404, "not here")

    def fault(self, code, kind):
        ld, l = self.server.faults[code]
        if kind == "png":
            if code == "NPNG-0001":
                return self.reply(200, "<html>a page, not a picture</html>")
            return self.reply(404, "no thumbnail") if code == "THMB-0001" \
                else self.reply(200, THUMBNAIL)
        if kind == "ld":
            return self.reply(200, zlib.compress(ld))
        if kind != "l":
            return self.reply(404, "not here")
        if code == "DAMG-0001":
            return self.reply(200, zlib.compress(b"no map at all, only words" * 8))
        body = zlib.compress(l)
        if code != "CUTF-0001":
            return self.reply(200, body)
        # Half the stream, then the connection ends.
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body[:len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def do_POST(self):
        if urllib.parse.urlsplit(self.path).path != "/prod/upload_level":
            return self.reply(404, "not here")
        held(self.server.hold_uploads)
        if self.server.upload_too_large:
            self.rfile.read(int(self.headers.get("Content-Length", "0") or 0))
            return self.reply(413, "too large")
        try:
            size = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            return self.reply(500, "no length")
        if size <= 0 or size > 8 << 20:
            return self.reply(500, "bad length")
        fields = multipart(self.headers.get("Content-Type", ""), self.rfile.read(size))
        if fields is None:
            return self.reply(500, "not a form")
        texts = {}
        for name in ("name", "author", "difficulty"):
            try:
                texts[name] = fields.get(name, b"").decode("utf-8")
            except UnicodeDecodeError:
                return self.reply(500, "not UTF-8")
            if not plain(texts[name]):
                return self.reply(500, "bad text")
        if texts["name"] == "" or texts["author"] == "":
            return self.reply(500, "a level needs a name and an author")
        try:
            with zipfile.ZipFile(io.BytesIO(fields.get("file", b""))) as archive:
                ld, l = archive.read("level.ld"), archive.read("level.l")
        except (zipfile.BadZipFile, KeyError, OSError):
            return self.reply(500, "the file is no level archive")
        code = self.server.store.upload(texts["name"], texts["author"], texts["difficulty"],
                                        ld, l)
        if isinstance(code, int):
            return self.reply(code, "too many uploads")
        self.reply(200, code)


def held(path):
    """Waits until the file at path exists (at most a minute); no path, no
    wait."""
    end = time.monotonic() + 60
    while path and not os.path.exists(path) and time.monotonic() < end:
        time.sleep(0.05)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cert")
    parser.add_argument("key")
    parser.add_argument("database")
    parser.add_argument("--host", default="localhost")
    parser.add_argument("--uploads-per-minute", type=int, default=30)
    parser.add_argument("--page", type=int, default=8)
    parser.add_argument("--levels", nargs=3, metavar=("N", "LD", "L"))
    parser.add_argument("--faults", nargs=2, metavar=("LD", "L"))
    parser.add_argument("--hold")
    parser.add_argument("--list-no-code", action="store_true")
    parser.add_argument("--refuse-reports", action="store_true")
    parser.add_argument("--long", action="store_true")
    parser.add_argument("--hold-list")
    parser.add_argument("--late", type=float, default=0)
    parser.add_argument("--upload-too-large", action="store_true")
    parser.add_argument("--claim-pages", type=int, default=0)
    parser.add_argument("--malformed-page", type=int, default=-1)
    parser.add_argument("--swap", nargs=3, metavar=("FILE", "CERT", "KEY"))
    parser.add_argument("--hold-reports")
    parser.add_argument("--hold-uploads")
    parser.add_argument("--thumb-sizes", default="")
    parser.add_argument("--names")
    args = parser.parse_args()

    def read(path):
        with open(path, "rb") as f:
            return f.read()

    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    if args.swap:
        other = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        other.load_cert_chain(args.swap[1], args.swap[2])

        def swap(sock, name, ctx):
            if os.path.exists(args.swap[0]):
                sock.context = other
        context.sni_callback = swap
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.store = Store(args.database, args.uploads_per_minute, max(1, args.page))
    if args.levels:
        ld, l = read(args.levels[1]), read(args.levels[2])
        for i in range(1, int(args.levels[0]) + 1):
            server.store.upload("Level %d" % i, "Sample", "", ld, l, limited=False)
        if args.long:
            server.store.upload("N" * 10000, "A" * 10000, "", ld, l, limited=False,
                                desc="D" * 10000)
        if args.names:
            with open(args.names, encoding="utf-8") as f:
                for line in f.read().splitlines():
                    server.store.upload(line.replace("\\r", "\r"), "Sample", "", ld, l,
                                        limited=False)
    server.hold = args.hold
    server.hold_reports = args.hold_reports
    server.hold_uploads = args.hold_uploads
    server.thumbs = [png_picture(*map(int, size.split("x")), colour=b"\xff\x00\xff")
                     for size in args.thumb_sizes.split(",") if size]
    server.list_no_code = args.list_no_code
    server.refuse_reports = args.refuse_reports
    server.hold_list = args.hold_list
    server.late = args.late
    server.upload_too_large = args.upload_too_large
    server.claim_pages = args.claim_pages
    server.malformed_page = args.malformed_page
    server.faults = {}
    if args.faults:
        files = (read(args.faults[0]), read(args.faults[1]))
        server.faults = {code: files for code in FAULTS}
    port = server.server_address[1]
    server.public_host = "%s:%d" % (args.host, port)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d" % port, flush=True)
    print("ready", flush=True)
    sys.stdin.read()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
