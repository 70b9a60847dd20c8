/*
 * Implements the ProgramTest fixture: each test gets a temporary folder, filled with the shipped
 * data files unless copyData is cleared, and a Program built on it with the simulated platform.
 * SetUp prepares the folder, StartProgram builds the program, and StopProgram drops it; TearDown
 * also runs StopProgram. Helpers write and read files in the folder, trigger menu items, wrap the
 * register windows' refreshes and make the shadow agree with the simulated chip.
 */
#include "app/support/program_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "link/mx_up.h"
#include "shell/main_panel.h"
#include "support/board_faults.h"

void CopyShippedData(const QString& toDir) {
  QDir src(MX_DATA_DIR);
  QDirIterator it(src.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString from = it.next();
    QString rel = src.relativeFilePath(from);
    QString to = QDir(toDir).filePath(rel);
    QDir().mkpath(QFileInfo(to).path());
    // Subfolders keep their relative paths; QFile::copy does not overwrite, so a file already at
    // `to` stays.
    QFile::copy(from, to);
  }
}

void ProgramTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  if (copyData) CopyShippedData(dir.path());
}

void ProgramTest::TearDown() {
  StopProgram();
  // A refused job is told in a notice, which the message boxes a test looks at leave
  // out: a test that means a refusal takes it from the notices, and any other fails.
  for (const ScriptedDialogs::Shown& n : sim.dialogs.notices)
    ADD_FAILURE() << "a job was refused: " << n.text.toStdString();
}

void ProgramTest::StartProgram(bool runStartUp) {
  prog = std::make_unique<Program>(dir.path(), sim.platform);
  if (runStartUp) prog->Start();
}

void ProgramTest::StopProgram() {
  // The saved windows belong to the program being destroyed, so the next program's are saved
  // afresh.
  unwatched_.clear();
  prog.reset();
}

void ProgramTest::WatchRefreshes(std::function<void(RefreshView)> seen) {
  // The first call saves the unwrapped windows, and each call restores them before wrapping, so
  // wrappers never stack.
  if (unwatched_.empty()) unwatched_ = prog->RegisterWindows;
  prog->RegisterWindows = unwatched_;
  if (!seen) return;
  for (Program::RegisterWindow& w : prog->RegisterWindows)
    w.dataUpdate = [seen, v = w.view, update = w.dataUpdate] {
      seen(v);
      update();
    };
}

void ProgramTest::UseBoard(SimBoard::Kind kind) {
  // The link to the current board closes before the board changes kind.
  if (prog) prog->Transport.CloseDevice(prog->G.Channels[0].Devc);
  sim.board.ClearFaults();
  UseBoardKind(sim.board, kind);
}

void ProgramTest::WriteFile(const QString& name, const QByteArray& content) const {
  QString p = dir.filePath(name);
  QDir().mkpath(QFileInfo(p).path());
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

QByteArray ProgramTest::ReadFile(const QString& name) const {
  QFile f(dir.filePath(name));
  // A file that cannot be opened reads as an empty array, the same as an empty file.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QAction* ProgramTest::Item(const QString& name) const {
  QAction* a = prog->MainPanel->MenuItem(name);
  EXPECT_NE(a, nullptr) << "no menu item " << name.toStdString();
  return a;
}

void ProgramTest::Click(const QString& menuItem) const {
  if (QAction* a = Item(menuItem)) a->trigger();
}

void ProgramTest::ChipHolds(int address, uint8_t value) {
  sim.board.chip.Poke(address, value);
  prog->Mx_UP->StoreRead(address, sim.board.chip.Peek(address), 0);
}

void ProgramTest::ShadowFromChip() const {
  for (int a = 0; a < RegShadowSize; ++a) prog->Mx_UP->MarkFromChip(a);
}
