#pragma once
// File access as an ordinary user's, for the tests of a store or folder that
// cannot be written. Root may write anywhere, so a test run as root takes,
// while an OrdinaryUserFiles lives, the file-system identity of "nobody" on
// this thread (setfsuid/setfsgid: other threads keep theirs, and a program
// this thread starts takes its own identity back when it is executed); a
// folder or file made read-only then refuses this thread's writes as it does
// a user's. Run as an ordinary user, nothing changes. What the thread reaches
// meanwhile must be open to that user (openToAll).
#include <QString>

#include <functional>

#include <sys/types.h>

namespace korvan::test {

class OrdinaryUserFiles {
 public:
  OrdinaryUserFiles();
  ~OrdinaryUserFiles();
  OrdinaryUserFiles(const OrdinaryUserFiles&) = delete;
  OrdinaryUserFiles& operator=(const OrdinaryUserFiles&) = delete;

  // Runs step with the identity the thread had before (to change what the
  // ordinary user may not, half-way through).
  void asBefore(const std::function<void()>& step);

 private:
  bool switched_ = false;
};

// Makes the folder and everything below it readable and writable by everyone
// (folders 0777, files 0666); false when a change failed.
bool openToAll(const QString& folder);
// Sets the mode of one path; false when that failed.
bool setMode(const QString& path, mode_t mode);
// Sets the mode of every file directly in the folder; false when one failed.
bool setFilesMode(const QString& folder, mode_t mode);

}  // namespace korvan::test
