#!/usr/bin/env python3
"""A scripted HTTPS server on 127.0.0.1 for the level-sharing client's tests.

tls_server.py <work dir> <name>=<cert>:<key>|plain|mute ...

Each listener prints "<name> <port>" on standard output, then "ready". A
"plain" listener serves HTTP without TLS; a "mute" one accepts TCP
connections and never says anything (a peer that never answers the TLS
handshake). The server ends when its standard input closes.

Replies come from <work dir>/routes.json, read again for every request: an
object from the request's resource ("/path?query", or "*" for any other) to
a reply:
  {"status": 200, "body": "...", "headers": {...}}  a whole reply with
      Content-Length and "Connection: close"; bodies are latin-1 text
  {"parts": ["...", ...], "gap": 0.05}  raw bytes, each part written on its
      own (one TLS record each), with a pause between them
  {"silent": true}  reads the request and never answers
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
        if "parts" in reply:
            for i, part in enumerate(reply["parts"]):
                if i:
                    time.sleep(reply.get("gap", 0.05))
                conn.sendall(part.encode("latin-1"))
        else:
            conn.sendall(reply_bytes(reply))
        time.sleep(0.01)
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
    if spec not in ("mute", "plain"):
        cert, key = spec.split(":")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # Weak test keys (the 1024-bit case) must load; the client refuses them.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.load_cert_chain(cert, key)

    def loop():
        while not stop.is_set():
            try:
                conn, _ = sock.accept()
            except OSError:
                return
            if spec == "mute":
                threading.Thread(target=mute, args=(conn,), daemon=True).start()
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
