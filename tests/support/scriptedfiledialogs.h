#pragma once
// File dialogs for tests: answers from a queue instead of showing them, and
// keeps every request. Installs itself for its lifetime and puts the runner
// before it back at the end, so they nest. An empty answer is a cancel, and so
// is every dialog after the answers run out.
#include <QList>
#include <QStringList>
#include <functional>

#include "ui/windlg.h"

namespace korvan {

class ScriptedFileDialogs {
 public:
  ScriptedFileDialogs();
  ~ScriptedFileDialogs();
  ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
  ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

  QList<QStringList> answers;
  QList<FileDialogRequest> requests;
  // Optional: run for each request before answering; a non-empty result is the answer.
  std::function<QStringList(const FileDialogRequest&)> onRequest;

 private:
  FileDialogRunner previous_;
};

}  // namespace korvan
