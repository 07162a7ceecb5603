#!/usr/bin/env python3
"""Serves the browser build's folder on the loopback address, for a browser on this machine.

    scripts/serve_web.py FOLDER PORT     (PORT 0: any free port)

A port that is taken or not allowed is said in one line, with how to pick another, and the exit status is 2;
Ctrl+C stops the server quietly.
"""
import errno
import functools
import http.server
import sys

HOST = "127.0.0.1"


def refuse(message):
    print(f"web-serve: {message}", file=sys.stderr)
    sys.exit(2)


def main():
    if len(sys.argv) != 3:
        refuse("usage: serve_web.py FOLDER PORT")
    folder, port_text = sys.argv[1], sys.argv[2]
    if not port_text.isdigit() or int(port_text) > 65535:
        refuse(f"WEB_PORT={port_text} is not a port: give a whole number from 1 to 65535 (0 for any free port)")
    port = int(port_text)
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer((HOST, port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            refuse(f"port {port} is busy (another server is using it); pick another with "
                   f"`make web-serve WEB_PORT={port + 1 if port < 65535 else 8080}`, or WEB_PORT=0 for any free port")
        if error.errno == errno.EACCES:
            refuse(f"port {port} needs root; pick one from 1024 up with `make web-serve WEB_PORT=8080`, "
                   "or WEB_PORT=0 for any free port")
        refuse(f"cannot serve on {HOST}:{port}: {error.strerror}")
    with server:
        print(f"Serving the game on http://{HOST}:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            print("\nweb-serve: stopped")


if __name__ == "__main__":
    main()
