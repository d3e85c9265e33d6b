#pragma once
// A user's own curl config: a home folder of its own holding .curlrc with the
// given line, made the home (HOME, CURL_HOME; XDG_CONFIG_HOME unset) for as
// long as the object lives; the old values come back at its end.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace korvan::test {

class UserCurlrc {
 public:
  explicit UserCurlrc(const QByteArray& line);
  ~UserCurlrc();
  UserCurlrc(const UserCurlrc&) = delete;
  UserCurlrc& operator=(const UserCurlrc&) = delete;
  // The home and its .curlrc were made.
  bool ok() const { return ok_; }

 private:
  QTemporaryDir home_;
  QList<QPair<const char*, QByteArray>> saved_;
  bool ok_ = false;
};

}  // namespace korvan::test
