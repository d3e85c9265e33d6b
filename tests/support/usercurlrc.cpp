/*
 * Makes a temporary folder holding a one-line .curlrc into curl's home, restoring the three saved
 * variables on destruction.
 */
#include "support/usercurlrc.h"

#include <QFile>

namespace korvan::test {

UserCurlrc::UserCurlrc(const QByteArray& line) {
  for (const char* name : {"HOME", "CURL_HOME", "XDG_CONFIG_HOME"}) saved_.append({name, qgetenv(name)});
  QFile rc(home_.filePath(QStringLiteral(".curlrc")));
  // ok_ requires every byte to be written: a 10-byte line must write 11 with its newline. The
  // environment changes even when ok_ is false.
  ok_ = home_.isValid() && rc.open(QIODevice::WriteOnly) && rc.write(line + "\n") == line.size() + 1;
  rc.close();
  qputenv("HOME", QFile::encodeName(home_.path()));
  qputenv("CURL_HOME", QFile::encodeName(home_.path()));
  qunsetenv("XDG_CONFIG_HOME");
}

UserCurlrc::~UserCurlrc() {
  for (const auto& [name, value] : saved_) {
    // qgetenv gives a null value for an unset variable, so those are unset again.
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
}

}  // namespace korvan::test
