/*
 * Runs a CONNECT proxy from a Python script kept in a private temporary folder. start writes the
 * script there and launches it with the folder as its argument. The script publishes its port and
 * appends each request line to log.txt in that folder, which requests reads back.
 */
#include "support/proxypeer.h"

#include <QFile>

#include "platform/savefile.h"
#include "support/pyserver.h"

namespace korvan::test {
namespace {

const char* const kProxyScript = R"PY(
import os, socket, sys, threading
folder = sys.argv[1]
lock = threading.Lock()

def relay(src, dst):
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def handle(client):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = client.recv(4096)
        if not chunk:
            client.close()
            return
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    line = head.split(b"\r\n")[0].decode("latin-1")
    with lock:
        with open(os.path.join(folder, "log.txt"), "a", encoding="latin-1") as f:
            f.write(line + "\n")
    parts = line.split()
    if len(parts) < 2 or parts[0] != "CONNECT":
        client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    host, _, port = parts[1].rpartition(":")
    if host == "localhost" or host.endswith(".localhost"):
        host = "127.0.0.1"
    try:
        upstream = socket.create_connection((host, int(port)), timeout=10)
        upstream.settimeout(None)
    except (OSError, ValueError):
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    if rest:
        upstream.sendall(rest)
    threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
    relay(client, upstream)

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(16)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))

def watch_parent():
    # The parent holds our standard input: when it goes, so do we.
    sys.stdin.buffer.read()
    os._exit(0)

threading.Thread(target=watch_parent, daemon=True).start()
while True:
    conn, _ = server.accept()
    threading.Thread(target=handle, args=(conn,), daemon=True).start()
)PY";

}  // namespace

ProxyPeer::~ProxyPeer() { stopPythonServer(proc_); }

bool ProxyPeer::start() {
  // The comma expression records the reason in error_ and returns false.
  if (!dir_.isValid()) return (error_ = QStringLiteral("no temporary folder")), false;
  const QString script = dir_.filePath(QStringLiteral("proxy.py"));
  if (!platform::saveFileAtomically(script, kProxyScript)) return (error_ = QStringLiteral("proxy.py")), false;
  // port_ stays 0 when the server does not come up, and that is what start reports.
  port_ = startPythonServer(proc_, {script, dir_.path()}, dir_.path(), &error_);
  return port_ != 0;
}

QStringList ProxyPeer::requests() const {
  QFile f(dir_.filePath(QStringLiteral("log.txt")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // No log file yet means no requests. Latin-1 matches how the script writes, and the trailing
  // newline yields no empty entry.
  return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace korvan::test
