#!/usr/bin/env python3
"""A small login site on 127.0.0.1 for the browser tests, on several ports at once (each port its own origin).

Usage: login_server.py LOG PORTS_FILE COUNT
Binds COUNT free ports, writes them space-separated to PORTS_FILE once all listen, and appends one line per event
to LOG: "GET <port> <path>", "POST <port> <path> <form fields>" (as sent, URL-encoded) and "SEEN <port> <path>
<name>=<value>" when a page's own script saw a field change (its change event), so that a fill without a
submit is seen too, and "LOADED <port> <path>" at the end of each page's load. Runs until killed.

Pages (on every port):
  /login   user name "user", password "pass", submit button "go"
  /other   e-mail input "em" and password "pwd" after a search box: found only by the usual heuristics
  /step1   user name "user" alone, posting to /step2, which asks for the password "pass"
  /framed  a heading and /login of the port given as ?frame=PORT in an iframe
  /account user name "login" (id "login"), password "secret", submit button "signin" labelled "Sign in"
  /change  a password change: the old password "old", the new one "new" and again "again", no user name
"""
import html
import os
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log_path, ports_path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
log_lock = threading.Lock()


def log(line):
    with log_lock, open(log_path, "a", encoding="utf-8") as out:
        out.write(line + "\n")


# Every change of a field is reported back, as a page that listens to its fields would see it, and so is the end
# of the page's load, for a test to await.
WATCH = """<script>
for (const input of document.querySelectorAll("input")) {
  input.addEventListener("change", () => navigator.sendBeacon("/seen?" + location.pathname, input.name + "=" + input.value));
}
addEventListener("load", () => navigator.sendBeacon("/loaded?" + location.pathname, ""));
</script>"""


def page(title, body):
    return f"""<!doctype html><html><head><meta charset="utf-8"><title>{title}</title></head>
<body><h1>{title}</h1>{body}{WATCH}</body></html>"""


PAGES = {
    "/login": page("Log in", """<form method="post" action="/login">
<label>User <input type="text" name="user" autocomplete="username"></label>
<label>Password <input type="password" name="pass" autocomplete="current-password"></label>
<button type="submit" name="go" value="Log in">Log in</button></form>"""),
    "/other": page("Members", """<form method="get" action="/search"><input type="search" name="q"></form>
<form method="post" action="/other">
<label>E-mail <input type="email" name="em" id="mail"></label>
<label>Secret <input type="password" name="pwd"></label>
<input type="submit" value="Enter"></form>"""),
    "/account": page("Your account", """<form method="post" action="/account">
<label>Login <input type="text" name="login" id="login"></label>
<label>Secret <input type="password" name="secret"></label>
<button type="submit" name="signin" value="1">Sign in</button></form>"""),
    "/change": page("Change your password", """<form method="post" action="/change">
<label>Old password <input type="password" name="old"></label>
<label>New password <input type="password" name="new"></label>
<label>Again <input type="password" name="again"></label>
<input type="submit" value="Change"></form>"""),
    "/step1": page("Step one", """<form method="post" action="/step2">
<label>User <input type="text" name="user"></label><input type="submit" value="Next"></form>"""),
    "/step2": page("Step two", """<form method="post" action="/done">
<label>Password <input type="password" name="pass"></label><input type="submit" value="Log in"></form>"""),
}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, body, status=200):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        port = self.server.server_address[1]
        url = urllib.parse.urlsplit(self.path)
        log(f"GET {port} {self.path}")
        if url.path == "/framed":
            frame = urllib.parse.parse_qs(url.query).get("frame", [str(port)])[0]
            self.reply(page("Framed", f'<iframe src="http://127.0.0.1:{html.escape(frame)}/login" '
                                      'width="600" height="300"></iframe>'))
        elif url.path in PAGES:
            self.reply(PAGES[url.path])
        elif url.path == "/favicon.ico":
            self.reply("", 404)
        else:
            self.reply(page("Nothing here", ""), 404)

    def do_POST(self):
        port = self.server.server_address[1]
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/seen":
            log(f"SEEN {port} {url.query} {urllib.parse.unquote_plus(body)}")
            self.reply("")
            return
        if url.path == "/loaded":
            log(f"LOADED {port} {url.query}")
            self.reply("")
            return
        log(f"POST {port} {url.path} {body}")
        if url.path == "/step2":
            self.reply(PAGES["/step2"])
        else:
            self.reply(page("Welcome", "<p>Logged in.</p>"))


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a browser that closes a connection early is no failure of the site


servers = [Server(("127.0.0.1", 0), Handler) for _ in range(count)]
for server in servers:
    threading.Thread(target=server.serve_forever, daemon=True).start()
with open(ports_path + ".tmp", "w", encoding="utf-8") as out:
    out.write(" ".join(str(s.server_address[1]) for s in servers) + "\n")
os.replace(ports_path + ".tmp", ports_path)
threading.Event().wait()
