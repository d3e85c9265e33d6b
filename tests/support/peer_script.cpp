// The HTTPS (or plain HTTP) fake of the e-invoice API and other pages, run by Peer with /usr/bin/python3.
// Stateless by default; a stateful peer keeps the invoices it registered.
namespace korvan::test {

// A const object at namespace scope has internal linkage; this declaration gives kPeerScript
// external linkage so the declaration in peer.cpp links to it.
extern const char* const kPeerScript;
const char* const kPeerScript = R"PY(
import base64, json, os, re, ssl, sys, threading, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qs

folder = sys.argv[1]
lock = threading.Lock()
served = {}
stopping = threading.Event()
API = "/api/publicApi/"
# The invoices a stateful peer keeps: ids from 10001 on, each request id's
# first answer (a repeated id gets it again, as an idempotent API answers).
state = {"next": 10001, "by_request": {}, "by_id": {}}

def envelope(direction, inv_id):
    word = "Sales" if direction == "sales" else "Purchase"
    return ('<?xml version="1.0" encoding="utf-8"?>\r\n'
            '<env:DocumentEnvelope xmlns:env="urn:eFaktura:MinFinrs:envelop:schema">\r\n'
            '<env:DocumentHeader><env:%sInvoiceId>%s</env:%sInvoiceId></env:DocumentHeader>\r\n'
            '<env:DocumentBody><Invoice><cbc:ID>R-%s</cbc:ID></Invoice></env:DocumentBody>\r\n'
            '</env:DocumentEnvelope>\r\n') % (word, inv_id, word, inv_id)

def load_cases():
    try:
        with open(os.path.join(folder, "cases.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}

def append_line(name, entry):
    with open(os.path.join(folder, name), "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")

def form_file(headers, body, name):
    m = re.search(r'boundary="?([^";]+)"?', headers.get("Content-Type", ""))
    if not m:
        return b""
    for part in body.split(b"--" + m.group(1).encode("latin-1")):
        head, _, data = part.partition(b"\r\n\r\n")
        if ('name="%s"' % name).encode() in head:
            return data[:-2] if data.endswith(b"\r\n") else data
    return b""

def js(o, status=200):
    return {"status": status, "body": json.dumps(o), "type": "application/json"}

def register(query, headers, body):
    rid = (query.get("requestId") or [""])[0]
    with lock:
        if rid in state["by_request"]:
            return js(state["by_request"][rid])
        doc = form_file(headers, body, "ublFile")
        m = re.search(rb"<cbc:ID>(.*?)</cbc:ID>", doc)
        inv = state["next"]
        state["next"] += 1
        state["by_id"][inv] = True
        answer = {"InvoiceId": inv, "PurchaseInvoiceId": 0, "SalesInvoiceId": inv}
        state["by_request"][rid] = answer
        append_line("registered.jsonl", {"id": inv, "request_id": rid,
                                         "number": m.group(1).decode("utf-8", "replace") if m else "",
                                         "document": base64.b64encode(doc).decode("ascii")})
        return js(answer)

def default_answer(method, path, query, headers, body, stateful):
    rest = path[len(API):] if path.startswith(API) else path
    inv = (query.get("invoiceId") or ["0"])[0]
    direction = "sales" if rest.startswith("sales") else "purchase"
    if method == "POST" and rest == "sales-invoice/ubl/upload":
        if stateful:
            return register(query, headers, body)
        return js({"InvoiceId": 9001, "PurchaseInvoiceId": 0, "SalesInvoiceId": 9001})
    if method == "GET" and rest in ("sales-invoice", "purchase-invoice"):
        if stateful and direction == "sales":
            with lock:
                known = inv.isdigit() and int(inv) in state["by_id"]
            if not known:
                return js({"ErrorCode": "NotFound", "Message": "Invoice " + inv + " not found"}, 404)
        return js({"InvoiceId": int(inv) if inv.isdigit() else 0,
                   "Status": "Sent" if direction == "sales" else "Seen", "Comment": None})
    if method == "GET" and rest in ("sales-invoice/xml", "purchase-invoice/xml"):
        return {"status": 200, "body": envelope(direction, inv), "type": "application/xml"}
    if method == "POST" and rest in ("sales-invoice/cancel", "sales-invoice/storno"):
        return js({"ReceiverId": 1, "Status": "Cancelled" if rest.endswith("cancel") else "Storno"})
    if method == "POST" and rest == "purchase-invoice/acceptRejectPurchaseInvoice":
        return js({"Success": True})
    if method == "POST" and rest in ("sales-invoice/ids", "purchase-invoice/ids"):
        key = "SalesInvoiceIds" if direction == "sales" else "PurchaseInvoiceIds"
        return js({key: []})
    if method == "POST" and rest.startswith(("sales-invoice/changes", "purchase-invoice/changes")):
        return js([])
    return js({"ErrorCode": "NotFound", "Message": "No route " + path}, 404)

def scripted(cases, method, path, query):
    # A case for the path with its query (one invoice, one day) wins over the path's.
    key = method + " " + path + "?" + query
    answers = cases.get(key) if query else None
    if not answers:
        key = method + " " + path
        answers = cases.get(key)
    if not answers:
        return None
    with lock:
        n = served.get(key, 0)
        served[key] = n + 1
    return answers[min(n, len(answers) - 1)]

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        parts = urlsplit(self.path)
        query = parse_qs(parts.query, keep_blank_values=True)
        entry = {"method": self.command, "path": parts.path, "query": parts.query,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": base64.b64encode(body).decode("ascii")}
        with lock:
            append_line("log.jsonl", entry)
        cases = load_cases()
        stateful = bool(cases.get("@stateful"))
        answer = scripted(cases, self.command, parts.path, parts.query)
        if answer is None or answer.get("as_default"):
            # The peer's own answer (a registration, when it keeps invoices),
            # delivered as the script says.
            own = default_answer(self.command, parts.path, query, self.headers, body, stateful)
            answer = {k: v for k, v in (answer or {}).items() if k not in ("body_b64", "status", "type")}
            answer.update(own)
        if answer.get("drop"):
            self.close_connection = True
            return
        if answer.get("never"):
            while not stopping.wait(0.2):
                pass
            return
        if answer.get("delay_ms"):
            time.sleep(answer["delay_ms"] / 1000.0)
        data = base64.b64decode(answer["body_b64"]) if "body_b64" in answer else answer.get("body", "").encode("utf-8")
        cut = answer.get("cut_after", -1)
        hang = answer.get("hang_after", -1)
        trickle = answer.get("trickle_ms", 0)
        self.send_response(answer.get("status", 200))
        self.send_header("Content-Type", answer.get("type", "application/json"))
        # A cut or stalled answer promises more than it brings.
        self.send_header("Content-Length", str(len(data) + (16 if cut >= 0 or hang >= 0 else 0)))
        self.end_headers()
        self.wfile.flush()
        part = data[:cut] if cut >= 0 else data[:hang] if hang >= 0 else data
        if trickle:
            for i in range(len(part)):
                self.wfile.write(part[i:i + 1])
                self.wfile.flush()
                if i + 1 < len(part):
                    time.sleep(trickle / 1000.0)
        else:
            self.wfile.write(part)
            self.wfile.flush()
        with lock:
            append_line("sent.jsonl", {"path": parts.path, "query": parts.query, "bytes": len(part),
                                       "last_byte_ms": int(time.time() * 1000)})
        if cut >= 0:
            self.close_connection = True
            try:
                self.connection.unwrap()  # a clean end: the answer is short, not the connection broken
            except (OSError, AttributeError, ValueError):
                pass
            return
        if hang >= 0:
            while not stopping.wait(0.2):
                pass

    do_GET = handle_any
    do_POST = handle_any

class Server(ThreadingHTTPServer):
    daemon_threads = True

server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) < 3 or sys.argv[2] != "http":
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
def watch_parent():
    # The parent holds our standard input: when it goes, so do we.
    sys.stdin.buffer.read()
    os._exit(0)

threading.Thread(target=watch_parent, daemon=True).start()
try:
    server.serve_forever(0.1)
finally:
    stopping.set()
)PY";

}  // namespace korvan::test
