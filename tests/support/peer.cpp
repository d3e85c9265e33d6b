/*
 * Runs the fake server described in peer.h. start() makes a certificate signed by one process-wide
 * test CA (HTTPS only), writes the Python script and the scripted cases into the peer's temporary
 * folder, and starts the server. Each scripting call rewrites cases.json whole, and the server
 * reads it again for every request, so new answers apply without a restart. Results come back
 * through JSON-lines logs the server appends: requests, sent answers, registered invoices.
 * Pointing the environment is counted across live peers: the first saves CURL_CA_BUNDLE and
 * no_proxy, the last puts them back.
 */
#include "support/peer.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrlQuery>

#include "einvoice/curlcall.h"
#include "platform/savefile.h"
#include "settings/preuznbs.h"
#include "support/pyserver.h"

namespace korvan::test {

// The Python source, defined in peer_script.cpp; start() writes it out as peer.py.
extern const char* const kPeerScript;

namespace {

// Runs a tool to completion in dir with its output channels merged, so that on a timeout (30 s), a
// crash or a non-zero exit *err carries everything the tool printed; err must not be null.
bool runTool(const QString& program, const QStringList& args, const QString& dir, QString* err) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *err = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll());
    return false;
  }
  return true;
}

// Whole files only: the peer reads them while the tests write them.
bool writeAll(const QString& path, const QByteArray& bytes) { return platform::saveFileAtomically(path, bytes); }

// Options shared by the CA and the server request: a new P-256 key (prime256v1), written without a
// passphrase (-nodes) so the server loads it unattended.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// The CA that signs every peer of this process, made once and kept until the
// process ends (child test programs trust it through the inherited bundle).
struct TestCa {
  QTemporaryDir dir;
  // Empty when the CA was made; otherwise the reason, which every makeCertificate reports.
  QString error;
  QString pem() const { return dir.path() + QStringLiteral("/ca.pem"); }
  QString key() const { return dir.path() + QStringLiteral("/ca.key"); }
};

// Made on the first call only; a failure is kept as well, so every later peer fails with the same
// error instead of trying again.
const TestCa& testCa() {
  static const std::unique_ptr<TestCa> ca = [] {
    auto c = std::make_unique<TestCa>();
    if (!c->dir.isValid()) c->error = QStringLiteral("no temporary folder for the CA");
    else
      runTool(QStringLiteral("openssl"),
              QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
                  QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                              QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=Korvan test CA"), QStringLiteral("-addext"),
                              QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                              QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
              c->dir.path(), &c->error);
    return c;
  }();
  return *ca;
}

// The environment variable curl reads for its CA bundle.
const char* const kBundle = "CURL_CA_BUNDLE";
// What the child test programs follow.
const char* const kEfakturaVar = "KORVAN_TEST_PEER_EFAKTURA_HOST";
const char* const kNbsVar = "KORVAN_TEST_PEER_NBS_HOST";

// The HTTPS peers alive that pointed the program, and what the environment
// held before the first.
int pointedPeers = 0;
// hadBundle and hadNoProxy tell an unset variable from one set empty, since qgetenv returns an
// empty array for both.
bool hadBundle = false;
QByteArray oldBundle;
bool hadNoProxy = false;
QByteArray oldNoProxy;

}  // namespace

// pointProgram looks only at the first entry when deciding whether to point the e-invoice key.
QStringList defaultPeerHosts() {
  return {QStringLiteral("efaktura.mfin.gov.rs"), QStringLiteral("demoefaktura.mfin.gov.rs")};
}

QStringList registerPeerHosts() { return {QStringLiteral("www.nbs.rs")}; }

// Built on nonJson so status and body are set the same way; only the type differs, adding the
// charset.
PeerAnswer PeerAnswer::html(const QByteArray& body, int status) {
  PeerAnswer a = nonJson(body, status);
  a.type = QStringLiteral("text/html; charset=utf-8");
  return a;
}

// The type stays at the struct's default, application/json, unless a caller overrides it as
// document() does.
PeerAnswer PeerAnswer::json(const QByteArray& body, int status) {
  PeerAnswer a;
  a.body = body;
  a.status = status;
  return a;
}

// Gives compact JSON such as {"ErrorCode":"X","Message":"m"}, with status 400 unless told
// otherwise.
PeerAnswer PeerAnswer::errorObject(const QString& code, const QString& message, int status) {
  QJsonObject o;
  o.insert(QStringLiteral("ErrorCode"), code);
  o.insert(QStringLiteral("Message"), message);
  return json(QJsonDocument(o).toJson(QJsonDocument::Compact), status);
}

PeerAnswer PeerAnswer::nonJson(const QByteArray& body, int status) {
  PeerAnswer a;
  a.body = body;
  a.status = status;
  a.type = QStringLiteral("text/html");
  return a;
}

// Status 200; the server sleeps delayMs before sending the headers.
PeerAnswer PeerAnswer::slow(int delayMs, const QByteArray& body) {
  PeerAnswer a = json(body);
  a.delayMs = delayMs;
  return a;
}

// Status and body are ignored: the server never writes an answer.
PeerAnswer PeerAnswer::silent() {
  PeerAnswer a;
  a.never = true;
  return a;
}

// asDefault makes the server replace status, type and body with its own answer while keeping
// cutAfter.
PeerAnswer PeerAnswer::cut(int bytes) {
  PeerAnswer a;
  a.asDefault = true;
  a.cutAfter = bytes;
  return a;
}

PeerAnswer PeerAnswer::stalled(int bytes) {
  PeerAnswer a;
  a.asDefault = true;
  a.hangAfter = bytes;
  return a;
}

// With thenHang every byte is still sent (hangAfter equals the body size), but the headers promise
// more, so the connection stays open after the last byte.
PeerAnswer PeerAnswer::trickled(int ms, const QByteArray& body, bool thenHang) {
  PeerAnswer a = json(body);
  a.trickleMs = ms;
  if (thenHang) a.hangAfter = int(body.size());
  return a;
}

PeerAnswer PeerAnswer::dropped() {
  PeerAnswer a;
  a.drop = true;
  return a;
}

// Linear scan, first match wins; a missing header and an empty one both give an empty string.
QString PeerRequest::header(const QString& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return QString();
}

// FullyDecoded undoes percent-encoding, so "a%20b" is returned as "a b".
QString PeerRequest::queryValue(const QString& key) const {
  return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

// Walks the body delimiter by delimiter. For a body "--b\r\n<headers>\r\n\r\nXY\r\n--b--", pos
// lands after "--b", skips the CR LF, headEnd finds the blank line, next finds "\r\n--b", and the
// part's data is "XY". Any malformed step ends the walk with the parts found so far.
QList<FormPart> parseMultipart(const PeerRequest& r) {
  QList<FormPart> parts;
  const QString type = r.header(QStringLiteral("Content-Type"));
  // 9 below is the length of "boundary=".
  const int at = type.indexOf(QStringLiteral("boundary="));
  if (at < 0) return parts;
  QByteArray boundary = type.mid(at + 9).toUtf8();
  // Drops the first and last character, the surrounding quotes.
  if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
  const QByteArray sep = "--" + boundary;
  qsizetype pos = r.body.indexOf(sep);
  while (pos >= 0) {
    pos += sep.size();
    // "--" straight after a delimiter marks the closing one.
    if (r.body.mid(pos, 2) == "--") break;
    pos += 2;  // CR LF after the boundary
    const qsizetype headEnd = r.body.indexOf("\r\n\r\n", pos);
    if (headEnd < 0) break;
    // The CR LF before a delimiter belongs to it, not to the part, so it is searched for together
    // with the delimiter.
    const qsizetype next = r.body.indexOf("\r\n" + sep, headEnd + 4);
    if (next < 0) break;
    FormPart part;
    // Splitting on LF alone leaves a CR at each line's end, which trimmed() removes.
    for (const QByteArray& line : r.body.mid(pos, headEnd - pos).split('\n')) {
      const QString l = QString::fromUtf8(line).trimmed();
      if (l.startsWith(QStringLiteral("Content-Type:"), Qt::CaseInsensitive)) {
        // 13 is the length of "Content-Type:".
        part.type = l.mid(13).trimmed();
      } else if (l.startsWith(QStringLiteral("Content-Disposition:"), Qt::CaseInsensitive)) {
        for (const QString& item : l.split(u';')) {
          const QString t = item.trimmed();
          auto value = [&t](int skip) {
            QString v = t.mid(skip);
            if (v.startsWith(u'"')) v = v.mid(1, v.size() - 2);
            return v;
          };
          // "filename=" does not start with "name=", so each item matches at most one branch.
          if (t.startsWith(QStringLiteral("name="))) part.name = value(5);
          else if (t.startsWith(QStringLiteral("filename="))) part.filename = value(9);
        }
      }
    }
    part.data = r.body.mid(headEnd + 4, next - headEnd - 4);
    parts << part;
    // next + 2 skips the CR LF, so pos points at the next delimiter for the following round.
    pos = next + 2;
  }
  return parts;
}

// Nothing is started here; start() makes the folder's contents and the server.
Peer::Peer(QStringList hosts, PeerScheme scheme) : hosts_(std::move(hosts)), scheme_(scheme) {}

Peer::~Peer() {
  // The server goes first, then the program's host keys and the environment are put back.
  stopServer();
  unpointProgram();
}

QString Peer::folder() const { return dir_.path(); }

QString Peer::hostFor(const QString& host) const {
  return host + QStringLiteral(".localhost:") + QString::number(port_);
}

// The server's key and certificate, signed by the test CA, for every host the
// peer serves under both its names; its CA beside them (ca.pem).
bool Peer::makeCertificate() {
  const TestCa& ca = testCa();
  // The comma expression sets error_ and returns false in one statement, as elsewhere in this
  // class.
  if (!ca.error.isEmpty()) return (error_ = ca.error), false;
  const QString d = dir_.path();
  QString sans;
  for (const QString& h : hosts_) sans += QStringLiteral("DNS:%1,DNS:%1.localhost,").arg(h);
  sans += QStringLiteral("DNS:localhost,IP:127.0.0.1");
  if (!writeAll(d + QStringLiteral("/ext.cnf"),
                ("subjectAltName=" + sans + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n").toUtf8()))
    return (error_ = QStringLiteral("ext.cnf")), false;
  QFile::copy(ca.pem(), d + QStringLiteral("/ca.pem"));
  // First a key and a signing request, then the CA signs it; && runs the second tool only after
  // the first succeeded, so error_ holds the output of the one that failed. The serial comes from
  // the clock in milliseconds, so certificates made in different milliseconds get different
  // serials.
  return runTool(QStringLiteral("openssl"),
                 QStringList{QStringLiteral("req")} + kEcKey +
                     QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                 QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=peer")},
                 d, &error_) &&
         runTool(QStringLiteral("openssl"),
                 {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                  QStringLiteral("-CA"), ca.pem(), QStringLiteral("-CAkey"), ca.key(), QStringLiteral("-set_serial"),
                  QString::number(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("-out"),
                  QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                  QStringLiteral("-extfile"), QStringLiteral("ext.cnf")},
                 d, &error_);
}

bool Peer::start() {
  if (!dir_.isValid()) return (error_ = QStringLiteral("no temporary folder")), false;
  const bool https = scheme_ == PeerScheme::Https;
  if (https && !makeCertificate()) return false;
  const QString d = dir_.path();
  if (!writeAll(d + QStringLiteral("/peer.py"), kPeerScript)) return (error_ = QStringLiteral("peer.py")), false;
  // Saved before the server starts, so cases scripted before start() are there for the first
  // request, and cases.json exists even when none were scripted.
  saveCases();
  port_ = startPythonServer(
      proc_, {d + QStringLiteral("/peer.py"), d, https ? QStringLiteral("https") : QStringLiteral("http")}, d, &error_);
  // A port of 0 means the server did not start; error_ was filled by startPythonServer.
  if (!port_) return false;
  if (https) pointProgram();
  return true;
}

void Peer::pointProgram() {
  // Guards the count below: pointing twice would count one peer twice and leave the environment
  // changed after the last peer ends.
  if (pointed_) return;
  pointed_ = true;
  const QString efaktura = defaultPeerHosts().value(0);
  if (hosts_.contains(efaktura)) {
    EFM_SET_HOST(hostFor(efaktura));
    // The environment copy is for child test programs, which read it in pointAtParentsPeer.
    qputenv(kEfakturaVar, hostFor(efaktura).toUtf8());
    keysSet_ << QString::fromLatin1(kEfakturaVar);
  }
  const QString nbs = registerPeerHosts().value(0);
  if (hosts_.contains(nbs)) {
    NBS_SET_HOST(hostFor(nbs));
    qputenv(kNbsVar, hostFor(nbs).toUtf8());
    keysSet_ << QString::fromLatin1(kNbsVar);
  }
  // Only the first live peer saves the old values; later peers add nothing to no_proxy.
  if (pointedPeers++ == 0) {
    hadBundle = qEnvironmentVariableIsSet(kBundle);
    oldBundle = qgetenv(kBundle);
    // A proxy of the machine's own is never asked for the peer.
    hadNoProxy = qEnvironmentVariableIsSet("no_proxy");
    oldNoProxy = qgetenv("no_proxy");
    QByteArray bypass = hadNoProxy ? oldNoProxy : qgetenv("NO_PROXY");
    if (!bypass.isEmpty()) bypass += ',';
    qputenv("no_proxy", bypass + "localhost,127.0.0.1");
  }
  // Every peer's CA is the same test CA, so a second peer sets the same value.
  setTrusted(true);
}

void Peer::unpointProgram() {
  if (!pointed_) return;
  pointed_ = false;
  for (const QString& var : std::as_const(keysSet_)) {
    // keysSet_ holds only the two host variables, so any entry other than the e-invoice one is the
    // register's.
    if (var == QLatin1String(kEfakturaVar)) EFM_SET_HOST(QString());
    else NBS_SET_HOST(QString());
    qunsetenv(var.toLatin1().constData());
  }
  keysSet_.clear();
  // Earlier peers still alive keep the bundle and no_proxy as they are.
  if (--pointedPeers > 0) return;
  if (hadBundle) qputenv(kBundle, oldBundle);
  else qunsetenv(kBundle);
  if (hadNoProxy) qputenv("no_proxy", oldNoProxy);
  else qunsetenv("no_proxy");
}

void Peer::setTrusted(bool trusted) {
  // false unsets the bundle rather than restoring the value saved before the first peer; that
  // value returns when the last peer ends.
  if (trusted) qputenv(kBundle, QFile::encodeName(testCa().pem()));
  else qunsetenv(kBundle);
}

// Called from the tests' main, before any application object exists.
void pointAtParentsPeer() {
  if (qEnvironmentVariableIsSet(kEfakturaVar)) EFM_SET_HOST(qEnvironmentVariable(kEfakturaVar));
  if (qEnvironmentVariableIsSet(kNbsVar)) NBS_SET_HOST(qEnvironmentVariable(kNbsVar));
}

// The environment and host keys stay pointed here until the destructor.
void Peer::stopServer() { stopPythonServer(proc_); }

void Peer::script(const QString& method, const QString& apiPath, const QList<PeerAnswer>& answers) {
  scriptPath(method, QStringLiteral("/api/publicApi/") + apiPath, answers);
}

// Keys look like "GET /api/publicApi/sales-invoice". A replaced case keeps its place. The server's
// count of answers served under a key is not reset, so a new list picks up at that count, with its
// last answer repeating.
void Peer::scriptPath(const QString& method, const QString& path, const QList<PeerAnswer>& answers) {
  const QString key = method + u' ' + path;
  bool found = false;
  for (auto& c : cases_)
    if (c.first == key) c.second = answers, found = true;
  if (!found) cases_.append({key, answers});
  saveCases();
}

// The server compares the query string exactly as sent, so the order and encoding of its items
// must match.
void Peer::scriptQuery(const QString& method, const QString& apiPath, const QString& query,
                       const QList<PeerAnswer>& answers) {
  scriptPath(method, QStringLiteral("/api/publicApi/") + apiPath + u'?' + query, answers);
}

// Gives a key such as "GET /api/publicApi/sales-invoice/xml?invoiceId=42" with one XML answer.
void Peer::document(const QString& word, qint64 id, const QByteArray& body) {
  PeerAnswer a = PeerAnswer::json(body);
  a.type = QStringLiteral("application/xml");
  scriptQuery(QStringLiteral("GET"), word + QStringLiteral("-invoice/xml"),
              QStringLiteral("invoiceId=") + QString::number(id), {a});
}

// The day goes into the query as yyyy-MM-dd.
void Peer::changes(const QString& word, const QDate& day, const QList<PeerAnswer>& answers) {
  scriptQuery(QStringLiteral("POST"), word + QStringLiteral("-invoice/changes"),
              QStringLiteral("date=") + day.toString(QStringLiteral("yyyy-MM-dd")), answers);
}

// Bodies are stored as Base64 so any bytes survive JSON. "@stateful" cannot clash with a case key,
// since every key begins with a method. writeAll replaces the file whole, so the server never
// reads half of it.
void Peer::saveCases() {
  QJsonObject all;
  for (const auto& [key, answers] : cases_) {
    QJsonArray list;
    for (const PeerAnswer& a : answers) {
      QJsonObject o;
      o.insert(QStringLiteral("status"), a.status);
      o.insert(QStringLiteral("body_b64"), QString::fromLatin1(a.body.toBase64()));
      o.insert(QStringLiteral("type"), a.type);
      o.insert(QStringLiteral("delay_ms"), a.delayMs);
      o.insert(QStringLiteral("never"), a.never);
      o.insert(QStringLiteral("drop"), a.drop);
      o.insert(QStringLiteral("as_default"), a.asDefault);
      o.insert(QStringLiteral("cut_after"), a.cutAfter);
      o.insert(QStringLiteral("hang_after"), a.hangAfter);
      o.insert(QStringLiteral("trickle_ms"), a.trickleMs);
      list.append(o);
    }
    all.insert(key, list);
  }
  if (stateful_) all.insert(QStringLiteral("@stateful"), true);
  writeAll(dir_.path() + QStringLiteral("/cases.json"), QJsonDocument(all).toJson());
}

namespace {

// The objects of a log the peer appends to, one JSON line each.
QList<QJsonObject> logLines(const QString& path) {
  // No file yet (no request so far) gives an empty list; blank lines are skipped and a line that
  // is not JSON gives an empty object.
  QList<QJsonObject> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) out << QJsonDocument::fromJson(line).object();
  return out;
}

}  // namespace

// Takes effect at the server's next request, since it rereads cases.json each time.
void Peer::keepInvoices() {
  stateful_ = true;
  saveCases();
}

// The registered document was logged as Base64 and comes back as its original bytes.
QList<PeerInvoice> Peer::registered() const {
  QList<PeerInvoice> out;
  for (const QJsonObject& o : logLines(dir_.path() + QStringLiteral("/registered.jsonl")))
    out << PeerInvoice{.id = o.value(QStringLiteral("id")).toInteger(),
                       .requestId = o.value(QStringLiteral("request_id")).toString(),
                       .number = o.value(QStringLiteral("number")).toString(),
                       .document = QByteArray::fromBase64(o.value(QStringLiteral("document")).toString().toLatin1())};
  return out;
}

QList<PeerSent> Peer::sent() const {
  QList<PeerSent> out;
  for (const QJsonObject& o : logLines(dir_.path() + QStringLiteral("/sent.jsonl")))
    out << PeerSent{.path = o.value(QStringLiteral("path")).toString(),
                    .query = o.value(QStringLiteral("query")).toString(),
                    .bytes = o.value(QStringLiteral("bytes")).toInt(),
                    .lastByteMs = o.value(QStringLiteral("last_byte_ms")).toInteger()};
  return out;
}

QList<PeerRequest> Peer::requests() const {
  QList<PeerRequest> out;
  // Each header was logged as a two-element [name, value] array, in the order the server received
  // them.
  for (const QJsonObject& o : logLines(dir_.path() + QStringLiteral("/log.jsonl"))) {
    PeerRequest r;
    r.method = o.value(QStringLiteral("method")).toString();
    r.path = o.value(QStringLiteral("path")).toString();
    r.query = o.value(QStringLiteral("query")).toString();
    for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray())
      r.headers.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
    r.body = QByteArray::fromBase64(o.value(QStringLiteral("body")).toString().toLatin1());
    out << r;
  }
  return out;
}

}  // namespace korvan::test
