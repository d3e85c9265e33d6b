#pragma once
// Texts in gtest's failure messages as quoted text, not as the bytes of a
// QString object. Found through QString's namespace, so it lives in the global
// one; one inline definition, included by every test that wants it.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
