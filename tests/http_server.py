"""A small web server for the --update checks, on a free port of 127.0.0.1.

    http_server.py FOLDER PORT-FILE LOG [--tls CERT KEY]

Serves the files of FOLDER under these paths, and writes the port it
listens on into PORT-FILE once it does, and a line a request into LOG
("GET /files/a.csv inm=ETAG ims=DATE ua=AGENT"):

    /files/NAME          the file, with an ETag and a Last-Modified; 304 when
                         the request's If-None-Match names that ETag
    /redirect/N/NAME     a redirect to /redirect/N-1/NAME, /redirect/0/NAME to
                         /files/NAME
    /status/CODE         that status, with a few words of HTML
    /short/NAME          the file with a Content-Length 100 bytes longer
    /stall/NAME          half the file, then nothing for a minute
    /huge                33 MiB with no Content-Length, ended by the close
"""
import hashlib
import os
import ssl
import sys
import threading
import time
from email.utils import formatdate
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder, port_file, log_file = sys.argv[1:4]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def note(self):
        with log_lock, open(log_file, 'a') as log:
            log.write('%s %s inm=%s ims=%s ua=%s\n' % (
                self.command, self.path, self.headers.get('If-None-Match', '-'),
                self.headers.get('If-Modified-Since', '-').replace(' ', '_'),
                self.headers.get('User-Agent', '-').replace(' ', '_')))

    def body_of(self, name):
        with open(os.path.join(folder, os.path.basename(name)), 'rb') as f:
            return f.read()

    def send_body(self, status, body, length=None, kind='text/plain'):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.note()
        parts = self.path.split('/')[1:]
        what = parts[0]
        if what == 'files':
            name = parts[1]
            path = os.path.join(folder, name)
            body = self.body_of(name)
            etag = '"%s"' % hashlib.sha256(body).hexdigest()[:16]
            if self.headers.get('If-None-Match') == etag:
                self.send_response(304)
                self.send_header('ETag', etag)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header('Content-Type', 'text/html' if name.endswith('.html') else 'text/plain')
            self.send_header('Content-Length', str(len(body)))
            self.send_header('ETag', etag)
            self.send_header('Last-Modified', formatdate(os.path.getmtime(path), usegmt=True))
            self.end_headers()
            self.wfile.write(body)
        elif what == 'redirect':
            left = int(parts[1])
            self.send_response(302)
            self.send_header('Location', '/redirect/%d/%s' % (left - 1, parts[2]) if left > 0
                             else '/files/' + parts[2])
            self.send_header('Content-Length', '0')
            self.end_headers()
        elif what == 'status':
            self.send_body(int(parts[1]), b'<html><body>no</body></html>\n', kind='text/html')
        elif what == 'short':
            body = self.body_of(parts[1])
            self.send_body(200, body, length=len(body) + 100)
            self.close_connection = True
        elif what == 'stall':
            body = self.body_of(parts[1])
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            time.sleep(60)
        elif what == 'huge':
            self.send_response(200)
            self.send_header('Content-Type', 'text/plain')
            self.end_headers()
            chunk = b'x' * (1 << 20)
            try:
                for _ in range(33):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        else:
            self.send_body(404, b'no such path\n')


class Server(ThreadingHTTPServer):
    daemon_threads = True   # a stalled answer does not hold the stop


server = Server(('127.0.0.1', 0), Handler)
if len(sys.argv) > 4 and sys.argv[4] == '--tls':
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[5], sys.argv[6])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + '.part', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + '.part', port_file)
server.serve_forever()
