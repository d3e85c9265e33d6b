#pragma once
// An HTTP proxy for HTTPS calls (CONNECT tunnels) on 127.0.0.1, in its own
// process (/usr/bin/python3): the kind a user sets in https_proxy. Every
// request line it gets is logged; a tunnel to a name under ".localhost" goes
// to 127.0.0.1, as curl itself would go.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace korvan::test {

class ProxyPeer {
 public:
  ProxyPeer() = default;
  ~ProxyPeer();
  ProxyPeer(const ProxyPeer&) = delete;
  ProxyPeer& operator=(const ProxyPeer&) = delete;

  // Starts it; false with error() set when it does not come up.
  bool start();
  int port() const { return port_; }
  QString error() const { return error_; }
  // The request lines it got, in order ("CONNECT host:port HTTP/1.1").
  QStringList requests() const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> proc_;
  QString error_;
  int port_ = 0;
};

}  // namespace korvan::test
