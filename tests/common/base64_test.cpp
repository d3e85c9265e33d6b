// Base64 of a whole file, block by block: the same text as the one-shot
// encoder at every remainder and across block boundaries, and a refusal that
// leaves the output alone.
#include "common/base64.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korvan;

namespace {

// Each test writes its bytes to the same file, f.bin, in a fresh temporary folder and passes that
// path to fileBase64.
class FileBase64 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Truncate lets a later case overwrite f.bin with fewer bytes; the QFile closes when the method
  // returns, so the bytes are on disk before the caller reads the path.
  QString write(const QByteArray& bytes) {
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(FileBase64, KnownTextsWithTheirPadding) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {QByteArray("\xff\xfe\x00\x3e\x3f", 5), "//4APj8="}};
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    // Starting from "old" shows that success replaces the output rather than appending to it: the
    // empty file must leave it empty.
    QByteArray out = "old";
    ASSERT_TRUE(fileBase64(write(bytes), &out));
    EXPECT_EQ(out, expected);
  }
}

TEST_F(FileBase64, MatchesTheOneShotEncoderAcrossBlocks) {
  // kBlock is 196608, a multiple of 3, so the sizes around it give every remainder: kBlock-1
  // leaves 2, kBlock+1 leaves 1, 2*kBlock+4 leaves 1.
  constexpr qsizetype kBlock = 3 * 65536;
  QByteArray bytes(3 * kBlock + 2, Qt::Uninitialized);
  // The fixed seed gives the same bytes on every run, so a failing size can be reproduced.
  QRandomGenerator rng(34);
  for (char& c : bytes) c = char(rng.bounded(256));
  for (const qsizetype size : {kBlock - 1, kBlock, kBlock + 1, kBlock + 2, 2 * kBlock + 4, 3 * kBlock + 2}) {
    SCOPED_TRACE(size);
    const QByteArray part = bytes.left(size);
    QByteArray out;
    ASSERT_TRUE(fileBase64(write(part), &out));
    EXPECT_EQ(out, part.toBase64());
  }
}

TEST_F(FileBase64, AFileLongerThanItsReportedSizeIsReadWhole) {
  // /proc files report size 0 and still have content.
  QFile f("/proc/self/cmdline");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_FALSE(bytes.isEmpty());
  QByteArray out;
  ASSERT_TRUE(fileBase64("/proc/self/cmdline", &out));
  EXPECT_EQ(out, bytes.toBase64());
}

TEST_F(FileBase64, AFileThatCannotBeReadLeavesTheOutputAlone) {
  // A missing file and a folder must both fail and leave the output as "old".
  for (const QString& path : {dir.filePath("nema.pdf"), dir.path()}) {
    SCOPED_TRACE(path.toStdString());
    QByteArray out = "old";
    EXPECT_FALSE(fileBase64(path, &out));
    EXPECT_EQ(out, "old");
  }
}

}  // namespace
