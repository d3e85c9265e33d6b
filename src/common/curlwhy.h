#pragma once
// What a curl call's end means to the user: the HTTP status of its answer,
// read from a dump of the answer's headers, and why a call failed, in the
// program's Serbian, from curl's exit code (common/curl.h). Shows nothing.
#include <QString>
#include <QTemporaryFile>

#include "common/curl.h"

namespace korvan {

// A private temporary file (the system's temporary folder, else the
// program's TMP; mode 0600) that a call's curl writes the answer's headers
// into, so that the status is this call's own. Removed with the object.
class CurlHeaderDump {
 public:
  CurlHeaderDump();
  CurlHeaderDump(const CurlHeaderDump&) = delete;
  CurlHeaderDump& operator=(const CurlHeaderDump&) = delete;

  // The config line "dump-header = ..." for the call; empty when the file
  // could not be made (the status is then unknown).
  QString configLine() const;
  // The status of the last answer in the dump (a proxy's "200 Connection
  // established" or a "100 Continue" come before the server's own); 0 when
  // no status line came.
  int status() const;

 private:
  mutable QTemporaryFile file_;
  bool made_ = false;
};

// The status of the last status line in a header dump; 0 when there is none.
int CURL_HTTP_STATUS(const QByteArray& headers);

// Why the call failed, one sentence in Serbian: no network or a refused
// connection, a name not found, a time-out or a stall, a certificate that is
// not trusted, a cut answer, an HTTP error (with its status when known), a
// copy that kept the call files, curl that did not run, or curl's own code.
QString CURL_RAZLOG(const CurlExit& exit, int httpStatus = 0);

}  // namespace korvan
