#pragma once
// An HTTPS fake of the e-invoice API (and of any other page: the register's
// result page among them) on 127.0.0.1, in its own process (/usr/bin/python3);
// or, made with PeerScheme::Http, the same server over plain HTTP, without
// certificates and without pointing the program anywhere.
//
// An HTTPS peer serves each of its hosts under the name hostFor(host): the
// host with ".localhost" appended (a name curl itself resolves to this
// machine) and the peer's port. start() points the program there through its
// own host keys (the e-invoice host, "demo" + it in test mode, and the
// register's host, when the peer serves them) and makes curl trust the peer
// through the environment's CA bundle (CURL_CA_BUNDLE; one test CA signs
// every peer of the process), and keeps a proxy of the machine's own out of
// the way (no_proxy); child test programs follow (pointAtParentsPeer).
// The Peer's end puts both back. No curl config file is involved: the
// program's curl reads none. Every request is logged; answers
// come from scripted cases per method and path, else from defaults that
// serve every call of the API. A stateful peer (keepInvoices) registers each
// upload under a new id, answers a repeated request id with its first
// answer, and tells the status only of invoices it holds. Any answer may be
// cut short, stalled or trickled, its own body or the one the peer would
// give unscripted (a registration included).
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace korvan::test {

// The production host and the test host of the e-invoice system.
QStringList defaultPeerHosts();
// The National Bank register's host and the path of its result page.
QStringList registerPeerHosts();
inline constexpr const char* kRegisterPath = "/rir_pn/pn_rir.html.jsp";

enum class PeerScheme { Https, Http };

struct PeerAnswer {
  int status = 200;
  QByteArray body;
  QString type = QStringLiteral("application/json");
  int delayMs = 0;      // slow: wait before answering
  bool never = false;   // read the request and never answer
  bool drop = false;    // read the request and close the connection unanswered
  bool asDefault = false;  // the status, type and body the peer would give unscripted
  int cutAfter = -1;    // at least 0: send that many bytes of the body, then end the connection
  int hangAfter = -1;   // at least 0: send that many bytes of the body, then nothing more (more promised)
  int trickleMs = 0;    // send the body a byte at a time, this far apart

  static PeerAnswer json(const QByteArray& body, int status = 200);
  // The peer's own answer, cut after n bytes (the headers promise more).
  static PeerAnswer cut(int bytes);
  // The peer's own answer, stopping after n bytes with the connection held open.
  static PeerAnswer stalled(int bytes);
  // The body a byte every ms milliseconds, then (hangAfter) held open, or whole.
  static PeerAnswer trickled(int ms, const QByteArray& body, bool thenHang = false);
  static PeerAnswer errorObject(const QString& code, const QString& message, int status = 400);
  static PeerAnswer nonJson(const QByteArray& body = "<html>Bad gateway</html>", int status = 502);
  static PeerAnswer slow(int delayMs, const QByteArray& body);
  static PeerAnswer silent();
  static PeerAnswer dropped();
  static PeerAnswer html(const QByteArray& body, int status = 200);
};

struct PeerRequest {
  QString method;
  QString path;   // without the query
  QString query;  // as sent, without "?"
  QList<QPair<QString, QString>> headers;
  QByteArray body;
  // The first header of that name (letter case ignored); empty when none.
  QString header(const QString& name) const;
  // A value of the query ("" when missing).
  QString queryValue(const QString& key) const;
};

// An invoice a stateful peer registered.
struct PeerInvoice {
  qint64 id = 0;
  QString requestId;
  QString number;  // the document's cbc:ID
  QByteArray document;
};

// An answer as the peer sent it: how much of its body, and when its last byte left.
struct PeerSent {
  QString path;
  QString query;
  int bytes = 0;
  qint64 lastByteMs = 0;  // since the epoch
};

struct FormPart {
  QString name;
  QString filename;
  QString type;
  QByteArray data;
};
// The parts of a multipart/form-data body.
QList<FormPart> parseMultipart(const PeerRequest& r);

class Peer {
 public:
  explicit Peer(QStringList hosts = defaultPeerHosts(), PeerScheme scheme = PeerScheme::Https);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Makes the certificate, starts the server, points the program at it
  // (HTTPS; over HTTP only the server is started). false with error() set
  // when any step fails.
  bool start();
  // Ends the server; the program stays pointed at it until the Peer goes.
  void stopServer();
  QString error() const { return error_; }
  int port() const { return port_; }
  QString folder() const;
  // "<host>.localhost:<port>": the name and port under which an HTTPS peer
  // serves host (in an address, in the Host header).
  QString hostFor(const QString& host) const;
  // Whether curl trusts the peer's CA (true once started): false leaves curl
  // with the system's CAs only, as on a machine that never met the test CA.
  void setTrusted(bool trusted);

  // Answers for "METHOD /api/publicApi/<path>", served in order; the last repeats.
  void script(const QString& method, const QString& apiPath, const QList<PeerAnswer>& answers);
  // Answers for "METHOD <path>", any path of the server (without the query).
  void scriptPath(const QString& method, const QString& path, const QList<PeerAnswer>& answers);
  // Answers for "METHOD /api/publicApi/<path>?<query>" with exactly that query;
  // they win over the path's own.
  void scriptQuery(const QString& method, const QString& apiPath, const QString& query,
                   const QList<PeerAnswer>& answers);
  // The document of one invoice ("sales" or "purchase" direction word).
  void document(const QString& word, qint64 id, const QByteArray& body);
  // The changes answer of one day.
  void changes(const QString& word, const QDate& day, const QList<PeerAnswer>& answers);
  // Every request so far, in order of arrival.
  QList<PeerRequest> requests() const;
  // Makes the peer keep the invoices it registers (see above).
  void keepInvoices();
  // The invoices registered so far, in order.
  QList<PeerInvoice> registered() const;
  // Every answer sent so far, in order.
  QList<PeerSent> sent() const;


 private:
  bool makeCertificate();
  void saveCases();
  void pointProgram();
  void unpointProgram();

  QStringList hosts_;
  PeerScheme scheme_;
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> proc_;
  QString error_;
  int port_ = 0;
  bool pointed_ = false;   // the program's host keys and the CA bundle point here
  QStringList keysSet_;    // the host keys start() set
  QList<QPair<QString, QList<PeerAnswer>>> cases_;
  bool stateful_ = false;
};

// In a child test program (child.h): points the program's host keys where
// the parent's peer pointed them when the child started (nothing without one).
void pointAtParentsPeer();

}  // namespace korvan::test
