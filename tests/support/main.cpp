// Test main shared by every test program: a real QApplication, offscreen,
// with a pinned font and DPI so that widths in tests are reproducible.
#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

#include "common/dbf/fileio.h"
#include "support/peer.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A child copy calls the peer its parent started.
  korvan::test::pointAtParentsPeer();
  // Tables are saved in the order that survives a power cut; the tests see
  // that order through the write observer, and need no disk to wait for.
  korvan::dbf::setDiskSyncs(false);
  // A child test that runs the program's own start-up, which makes the
  // application object itself, in the environment it was given.
  if (qEnvironmentVariableIsSet("KORVAN_TEST_OWN_APP")) return RUN_ALL_TESTS();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
  QApplication app(argc, argv);
  QFont f("DejaVu Sans");
  f.setPointSize(10);
  QApplication::setFont(f);
  return RUN_ALL_TESTS();
}
