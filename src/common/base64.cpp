#include "common/base64.h"

#include <QFile>

#include <array>
#include <cstring>

namespace korvan {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two Base64 characters of every 12-bit value: one look-up per half of a
// three-byte group.
constexpr std::array<std::array<char, 2>, 4096> kPairs = [] {
  std::array<std::array<char, 2>, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[size_t(i)] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  return t;
}();

// Encodes whole three-byte groups of n (a multiple of 3) bytes; the end of
// what was written.
char* encodeGroups(const unsigned char* s, qsizetype n, char* d) {
  for (qsizetype i = 0; i < n; i += 3, d += 4) {
    const unsigned v = (unsigned(s[i]) << 16) | (unsigned(s[i + 1]) << 8) | s[i + 2];
    std::memcpy(d, kPairs[v >> 12].data(), 2);
    std::memcpy(d + 2, kPairs[v & 4095].data(), 2);
  }
  return d;
}

// The last one or two bytes with their padding.
char* encodeTail(const unsigned char* s, qsizetype n, char* d) {
  if (n <= 0) return d;
  const unsigned v = (unsigned(s[0]) << 16) | (n > 1 ? unsigned(s[1]) << 8 : 0u);
  *d++ = kAlphabet[v >> 18];
  *d++ = kAlphabet[(v >> 12) & 63];
  *d++ = n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
  *d++ = '=';
  return d;
}

}  // namespace

bool fileBase64(const QString& path, QByteArray* out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  constexpr qsizetype kBlock = 3 * 65536;
  QByteArray block(kBlock, Qt::Uninitialized);
  auto* buf = reinterpret_cast<unsigned char*>(block.data());
  QByteArray encoded;
  // Sized for the file as it stands; a file that grows meanwhile is still read whole.
  encoded.resize((qMax<qint64>(f.size(), 0) + 2) / 3 * 4);
  qsizetype written = 0, held = 0;
  auto room = [&](qsizetype need) {
    if (encoded.size() < need) encoded.resize(qMax(need, encoded.size() + encoded.size() / 2));
  };
  for (;;) {
    const qint64 got = f.read(block.data() + held, kBlock - held);
    if (got < 0) return false;
    if (got == 0) break;
    held += got;
    const qsizetype whole = held / 3 * 3;
    room(written + whole / 3 * 4);
    written = encodeGroups(buf, whole, encoded.data() + written) - encoded.data();
    std::memmove(buf, buf + whole, size_t(held - whole));
    held -= whole;
  }
  if (f.error() != QFileDevice::NoError) return false;
  room(written + 4);
  written = encodeTail(buf, held, encoded.data() + written) - encoded.data();
  encoded.truncate(written);
  *out = std::move(encoded);
  return true;
}

}  // namespace korvan
