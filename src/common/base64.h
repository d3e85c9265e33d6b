#pragma once
// Base64 (RFC 4648, "=" padding, no line breaks) of a whole file, encoded as
// it is read, block by block: a large PDF is never held twice, raw and
// encoded, and no conversion through a wider text is made.
#include <QByteArray>
#include <QString>

namespace korvan {

// The file's bytes in Base64 into out. false, out untouched, when the file
// cannot be opened or a read fails.
bool fileBase64(const QString& path, QByteArray* out);

}  // namespace korvan
