#!/usr/bin/env python3
"""A scripted HTTPS server on 127.0.0.1 for the level-sharing client's tests.

tls_server.py <work dir> <name>=<cert>:<key>[:tls1.1]|plain|mute|plaintext|cutshake ...

Each listener prints "<name> <port>" on standard output, then "ready". A
"<cert>:<key>:tls1.1" listener speaks TLS 1.1 and nothing newer. A "plain"
listener serves HTTP without TLS; a "mute" one accepts TCP connections and
never says anything (a peer that never answers the TLS handshake); a
"plaintext" one sends a whole HTTP reply in clear as soon as a client
connects; a "cutshake" one reads the client's first handshake bytes, sends
the start of a handshake record and closes. The server ends when its
standard input closes.

Replies come from <work dir>/routes.json, read again for every request: an
object from the request's resource ("/path?query", or "*" for any other) to
a reply:
  {"status": 200, "body": "...", "headers": {...}}  a whole reply with
      Content-Length and "Connection: close"; bodies are latin-1 text
  {"parts": ["...", ...], "gap": 0.05}  raw bytes, each part written on its
      own (one TLS record each), with a pause between them
  {"fill": n, "chunked": false}  a 200 reply whose body is n bytes of "x",
      streamed in pieces of 64 KiB, with Content-Length or, chunked, in
      chunks of 64 KiB
  {"silent": true}  reads the request and never answers
  "hold": seconds to keep the connection open after the reply (any reply)
  "delay": seconds to wait before answering (any reply)
  "wait_for": answer as soon as that many requests are being answered at
      once, or after "delay" seconds
Every request is appended to <work dir>/requests.log as one line
"<n> <method> <resource> <requests being answered>", its raw bytes (header and
body) saved as <work dir>/req<n>.bin.
"""
import json
import os
import socket
import ssl
import sys
import threading
import time
import warnings

# TLS 1.1 is deprecated, which is why one listener offers only that.
warnings.simplefilter("ignore", DeprecationWarning)

work = sys.argv[1]
lock = threading.Lock()
changed = threading.Condition(lock)
active = 0
stop = threading.Event()


count = 0


def log_request(method, resource, raw, now_active):
    global count
    with lock:
        count += 1
        with open(os.path.join(work, "req%d.bin" % count), "wb") as f:
            f.write(raw)
        with open(os.path.join(work, "requests.log"), "a", encoding="latin-1") as f:
            f.write("%d %s %s %d\n" % (count, method, resource, now_active))


def routes():
    try:
        with open(os.path.join(work, "routes.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    raw_head = head + b"\r\n\r\n"
    lines = head.decode("latin-1").split("\r\n")
    method, resource = lines[0].split(" ")[:2]
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0"))
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    return method, resource, raw_head + rest


def reply_bytes(reply):
    body = reply.get("body", "").encode("latin-1")
    status = reply.get("status", 200)
    out = "HTTP/1.1 %d X\r\n" % status
    headers = {"Content-Length": str(len(body)), "Connection": "close"}
    headers.update(reply.get("headers", {}))
    for name, value in headers.items():
        if value is not None:
            out += "%s: %s\r\n" % (name, value)
    return out.encode("latin-1") + b"\r\n" + body


def send_fill(conn, reply):
    n = reply["fill"]
    piece = b"x" * 65536
    chunked = reply.get("chunked", False)
    head = "HTTP/1.1 200 OK\r\nConnection: close\r\n"
    head += "Transfer-Encoding: chunked\r\n" if chunked else "Content-Length: %d\r\n" % n
    conn.sendall(head.encode("latin-1") + b"\r\n")
    while n > 0:
        part = piece[:min(n, len(piece))]
        n -= len(part)
        if chunked:
            conn.sendall(b"%x\r\n" % len(part) + part + b"\r\n")
        else:
            conn.sendall(part)
    if chunked:
        conn.sendall(b"0\r\n\r\n")


def plaintext(conn):
    try:
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n"
                     b"Connection: close\r\n\r\nsecret")
        stop.wait(2)
    except OSError:
        pass
    conn.close()


def cutshake(conn):
    try:
        conn.recv(65536)
        # A handshake record header and one byte of a ServerHello, then EOF.
        conn.sendall(b"\x16\x03\x03\x00\x4a\x02")
    except OSError:
        pass
    conn.close()


def serve(conn, context):
    global active
    answering = False
    try:
        if context is not None:
            try:
                conn = context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return
        req = read_request(conn)
        if req is None:
            return
        method, resource, raw = req
        with lock:
            active += 1
            answering = True
            now_active = active
            changed.notify_all()
        log_request(method, resource, raw, now_active)
        table = routes()
        reply = table.get(resource, table.get("*", {"status": 404}))
        if "wait_for" in reply:
            with lock:
                changed.wait_for(lambda: active >= reply["wait_for"], reply.get("delay", 0))
        else:
            time.sleep(reply.get("delay", 0))
        # Counted off before the last byte goes out, so the client cannot
        # start its next request while this one still counts.
        with lock:
            active -= 1
            answering = False
        if reply.get("silent"):
            stop.wait(60)
            return
        if "fill" in reply:
            send_fill(conn, reply)
        elif "parts" in reply:
            for i, part in enumerate(reply["parts"]):
                if i:
                    time.sleep(reply.get("gap", 0.05))
                conn.sendall(part.encode("latin-1"))
        else:
            conn.sendall(reply_bytes(reply))
        time.sleep(reply.get("hold", 0.01))
    except OSError:
        pass
    finally:
        with lock:
            if answering:
                active -= 1
        try:
            conn.close()
        except OSError:
            pass


def mute(conn):
    stop.wait(60)
    conn.close()


def listen(name, spec):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    context = None
    handlers = {"mute": mute, "plaintext": plaintext, "cutshake": cutshake}
    if spec not in handlers and spec != "plain":
        cert, key, *options = spec.split(":")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # Weak test keys (the 1024-bit case) and old versions must load; the
        # client refuses them.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        if "tls1.1" in options:
            context.minimum_version = ssl.TLSVersion.TLSv1_1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        context.load_cert_chain(cert, key)

    def loop():
        while not stop.is_set():
            try:
                conn, _ = sock.accept()
            except OSError:
                return
            if spec in handlers:
                threading.Thread(target=handlers[spec], args=(conn,), daemon=True).start()
            else:
                threading.Thread(target=serve, args=(conn, context), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    print(name, sock.getsockname()[1], flush=True)


for arg in sys.argv[2:]:
    name, _, spec = arg.partition("=")
    listen(name, spec)
print("ready", flush=True)
sys.stdin.read()
stop.set()
