/*
 * Replaces the file dialog runner with one that records each request and answers from onRequest or
 * the answers queue.
 */
#include "support/scriptedfiledialogs.h"

namespace korvan {

ScriptedFileDialogs::ScriptedFileDialogs() : previous_(fileDialogRunner()) {
  setFileDialogRunner([this](const FileDialogRequest& r) -> QStringList {
    requests << r;
    if (onRequest) {
      const QStringList a = onRequest(r);
      // A non-empty answer from onRequest leaves the queue untouched.
      if (!a.isEmpty()) return a;
    }
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  });
}

ScriptedFileDialogs::~ScriptedFileDialogs() { setFileDialogRunner(previous_); }

}  // namespace korvan
