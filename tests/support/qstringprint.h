#pragma once
// Texts and dates in gtest's failure messages as quoted text and as
// "dd.MM.yyyy", not as the bytes of a QString or QDate object. Found through
// their namespace, so they live in the global one; one inline definition each,
// included by every test that wants them.
#include <QDate>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) {
  *os << (d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")).toStdString() : std::string("(no date)"));
}
