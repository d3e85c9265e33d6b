// The HTTP status read from a header dump: the server's own status line wins
// over a proxy's and a "100 Continue" before it.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "common/curlwhy.h"

namespace korvan {
namespace {

// The proxy case holds three status lines and the last, 400, counts. A status inside another
// header's value is not a status line, so 200 stands. An empty dump or a status without a number
// gives 0.
TEST(CurlHeaderStatus, TheLastStatusLineOfTheDumpCounts) {
  struct Case {
    const char* name;
    QByteArray dump;
    int status;
  };
  const QList<Case> cases = {
      {"plain", "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\n\r\n", 502},
      {"through a proxy, after 100 Continue",
       "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
       "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\n",
       400},
      {"HTTP/2 without a reason", "HTTP/2 201\r\ncontent-type: application/json\r\n\r\n", 201},
      {"a header that only looks like one", "HTTP/1.1 200 OK\r\nX-Note: HTTP/1.1 500 x\r\n\r\n", 200},
      {"LF only", "HTTP/1.0 404 Not Found\nServer: x\n\n", 404},
      {"nothing came", "", 0},
      {"no number", "HTTP/1.1 abc\r\n\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CURL_HTTP_STATUS(c.dump), c.status);
  }
}

TEST(CurlHeaderStatus, TheDumpIsAPrivateFileOfItsOwnGoneWithTheObject) {
  QString path;
  {
    CurlHeaderDump a, b;
    const QString line = a.configLine();
    ASSERT_TRUE(line.startsWith("dump-header = \"")) << line.toStdString();
    // The prefix is 15 characters, and size - 16 also drops the closing quote.
    path = line.mid(15, line.size() - 16);
    EXPECT_NE(line, b.configLine());
    // Neither the group nor others may read the dump.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(a.status(), 0) << "nothing written yet";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("HTTP/1.1 503 Service Unavailable\r\n\r\n");
    f.close();
    EXPECT_EQ(a.status(), 503);
    // Each object has its own file, so writing a's file leaves b at 0.
    EXPECT_EQ(b.status(), 0);
  }
  // Leaving the scope destroys a and b, which removes the file.
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace korvan
