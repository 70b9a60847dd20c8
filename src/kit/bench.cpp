/*
 * Builds the state that every window shares and routes its messages. The constructor turns the
 * program folder into a path that ends in a slash and wires the job gate's refusal hook. ShowError
 * shows an error box over whichever window is active. StartBoardJob checks for a connected board
 * before it hands the request to the job gate.
 */
#include "kit/bench.h"

#include <QApplication>
#include <QDir>

#include "link/mx_up.h"
#include "link/register_files.h"
#include "platform/dialogs.h"

namespace {
// Turns native separators into forward slashes and adds one trailing slash, so that ExeDir
// followed by a file name is a path. On Windows, "C:\prog" becomes "C:/prog/".
QString WithSlash(QString dir) {
  dir = QDir::fromNativeSeparators(dir);
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}
}  // namespace

Bench::Bench(const QString& programDir, const Platform& platform, const QString& exeName)
    : Plat(platform),
      ExeDir(WithSlash(programDir)),
      ExeName(exeName),
      Transport(*platform.usb, G),
      ChipDef(G, ExeDir) {
  G.IncludeDir = ExeDir;
  // A refused job is told without holding up the running one.
  Jobs.Refused = [this](const QString& text) {
    Plat.dialogs->Notice(MainWindow, text, QCoreApplication::applicationName());
  };
}

void Bench::ShowError(const QString& text) const {
  QWidget* over = QApplication::activeWindow();
  Plat.dialogs->MessageBox(over ? over : MainWindow, text, QCoreApplication::applicationName(), MB_OK);
}

JobGate::Hold Bench::StartBoardJob(QWidget* owner, const QString& name, std::function<void()> stop) {
  // A running job is told first: the refusal names it.
  if (Jobs.Idle() && !(Mx_UP && Mx_UP->Connected())) {
    Plat.dialogs->MessageBox(owner, NotConnectedText(name), QStringLiteral("warning"), MB_OK);
    return {};
  }
  return Jobs.Start(owner, name, std::move(stop));
}
