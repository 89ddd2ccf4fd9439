#!/usr/bin/env python3
# serve-web.py -- serves the web page (build/web/site) on localhost, cross-origin isolated
#
# The two headers below give the page shared memory, so it renders on every core; without them
# (--plain, or any other static file server) the page runs on one thread.
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Serve the quelbor web page on localhost.")
    parser.add_argument("--port", type=int, default=8000, help="port (0: any free one)")
    parser.add_argument("--plain", action="store_true", help="without cross-origin isolation")
    parser.add_argument("--dir", default=os.path.join(top, "build", "web", "site"))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"No page in {args.dir}: build it first (cmake --preset web && cmake --build --preset web)")
    Handler.extensions_map[".wasm"] = "application/wasm"
    Handler.extensions_map[".js"] = "text/javascript"
    Handler.extensions_map[".webmanifest"] = "application/manifest+json"
    Handler.isolated = not args.plain
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", args.port), functools.partial(Handler, directory=args.dir))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
