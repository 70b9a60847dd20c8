/*
 * Builds and drives the main window: an MDI area above a progress gauge, a three-panel status bar,
 * and menus built by name through AddItem and AddMenu so MenuItem can find them later. FormCreate
 * resets the panel records and channel 0, then reads the caption file. OpenPanel and ShowPanel
 * wrap each panel form in an MDI frame the first time it is shown or hidden, and record its bounds
 * in PanelRecords. The menu handlers read the chip into the shared shadow, save and load register
 * files, and download and verify the auxiliary chip. Each refreshes every view and reports
 * incomplete work through P.dialogs().
 */
#include "shell/main_panel.h"

#include <algorithm>
#include <QAction>
#include <QCoreApplication>
#include <QShowEvent>
#include <QStyle>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/handler_guard.h"
#include "common/text_encoding.h"
#include "common/waits.h"
#include "kit/bench.h"
#include "link/mx_up.h"
#include "link/register_files.h"
#include "platform/dialogs.h"
#include "shell/aux_download.h"
#include "shell/placement_store.h"
#include "shell/read_chip.h"
#include "shell/screen_fit_widget.h"

namespace {
// Window caption used when MxAppName.cfg is absent or cannot be read.
const char* kDefaultCaption = "MX-ENOB TEST V1.4 for MX7406";
}

// ---- status bar ----

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("StatusBar1");
  setSizeGripEnabled(false);
  // Three sunken labels whose widths are set by FitPanels, not by the status bar's stretch.
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setMargin(1);
    panels_[i]->setIndent(3);
    addWidget(panels_[i]);
  }
  // Run once here while the bar may still be narrow; resizeEvent refits it at its real width.
  FitPanels();
}

void TStatusBar::SetText(int panel, const QString& text) {
  if (panel < 0 || panel >= 3) return;
  panels_[panel]->setText(text);
  // Only panel 2's width depends on its text, so only it forces a refit.
  if (panel == 2) FitPanels();
}

QString TStatusBar::Text(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

int TStatusBar::PanelWidth(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->minimumWidth() : 0;
}

void TStatusBar::FitPanels() {
  // Integer thirds: a 901-pixel bar gives panels 0 and 1 300 pixels each.
  int w = width() / 3;
  panels_[0]->setFixedWidth(w);
  panels_[1]->setFixedWidth(w);
  // A message longer than the design width is shown whole rather than cut.
  const QLabel* p = panels_[2];
  // The label's frame, margin and indent around the text. With a 1-pixel frame, margin 1 and
  // indent 3 this is 2+2+3 = 7.
  const int chrome = 2 * p->frameWidth() + 2 * p->margin() + std::max(p->indent(), 0);
  // With that chrome, a text 80 pixels wide gets 87, while a text 30 wide keeps the design width
  // 50.
  panels_[2]->setFixedWidth(std::max(Panel2Width, p->fontMetrics().horizontalAdvance(p->text()) + chrome));
}

void TStatusBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  FitPanels();
}

// ---- main window ----

TMainPanel::TMainPanel(Bench& program) : P(program) {
  setObjectName("MainPanel");
  resize(FirstSize);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MdiArea = new QMdiArea(central);
  MdiArea->setObjectName("MdiArea");
  MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(MdiArea, 1);
  Gauge1 = new QProgressBar(central);
  Gauge1->setObjectName("Gauge1");
  Gauge1->setFixedHeight(12);
  Gauge1->setTextVisible(false);
  Gauge1->setRange(0, 100);
  layout->addWidget(Gauge1);
  setCentralWidget(central);
  StatusBar1 = new TStatusBar(this);
  setStatusBar(StatusBar1);
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  // TRestoreWin is keyed by the executable's full path; restore_ owns it and RestoreWin1 is a
  // plain alias to it.
  restore_ = std::make_unique<TRestoreWin>(P.ExeDir + P.ExeName);
  RestoreWin1 = restore_.get();
}

TMainPanel::~TMainPanel() = default;

void TMainPanel::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring from minimized. Only a
  // show the program requests runs the placement hook.
  if (!e->spontaneous()) GuardedEvent(P, [this] { RestoreWin1->FormShowHook(); });
}

QAction* TMainPanel::AddItem(QWidget* menu, const QString& name, const QString& caption, bool visible) {
  // The action is parented to the menu so it lives and dies with it, and it is named so MenuItem
  // can find it.
  auto* a = new QAction(caption, menu);
  a->setObjectName(name);
  a->setVisible(visible);
  menu->addAction(a);
  return a;
}

QMenu* TMainPanel::AddMenu(const QString& name, const QString& caption, bool visible) {
  QMenu* m = MainMenu1->addMenu(caption);
  // The menu object gets the suffix "Menu", so findChild by the plain name returns the bar item's
  // action rather than the menu.
  m->setObjectName(name + "Menu");
  m->menuAction()->setObjectName(name);
  m->menuAction()->setVisible(visible);
  return m;
}

QAction* TMainPanel::MenuItem(const QString& name) const { return findChild<QAction*>(name); }

void TMainPanel::FormCreate() {
  // Cleared each run, so the first OpenPanel of each panel after start-up places it at 0,0.
  for (auto& r : PanelRecords) r.Placed = false;
  KeepOnScreen(*this);
  Gauge1->hide();
  StatusBar1->FitPanels();
  STND& ch = P.G.Channels[0];
  // Channel 0 starts with no UART connection and no open device.
  ch.UartPort.Handle = -1;
  ch.UartPort.Connected = 0;
  ch.Devc.Opened = 0;
  ch.Devc.Handle = InvalidHandle;

  // A caption file that cannot be read is reported; the built-in caption is used.
  P.G.AppCaption = kDefaultCaption;
  const QString captionFile = P.ExeDir + "MxAppName.cfg";
  if (QFile::exists(captionFile)) {
    try {
      const QByteArray text = ReadFileBytes(captionFile);
      // Only the first line is the caption: "Tester\r\nmore" becomes "Tester" once trailing
      // carriage returns are cut.
      QByteArray line = text.left(text.contains('\n') ? text.indexOf('\n') : text.size());
      while (line.endsWith('\r')) line.chop(1);
      // The caption line is decoded as Big5 text.
      P.G.AppCaption = DecodeBig5(line);
    } catch (const EInOutError& e) {
      // Recorded for CaptionUnread; the default caption set above stays.
      captionUnread_ = true;
      P.ShowError(e.Text() + "\nThe built-in caption is used.");
    }
  }
  setWindowTitle(P.G.AppCaption);
  P.G.IdleTicks = 0;
}

void TMainPanel::ShowPanel(QWidget* form, int index, bool show) {
  // index must fit the 20 PanelRecords, otherwise the call does nothing.
  if (!form || index < 0 || index >= 20) return;
  auto* panel = qobject_cast<TPanelForm*>(form);
  if (!panel) {
    // A dialog window: only hidden by the start-up and close steps.
    if (!show) {
      form->hide();
      if (auto* h = dynamic_cast<FormHandlers*>(form)) h->RunFormClose();
    }
    return;
  }
  QMdiSubWindow* frame = panel->Frame();
  // The frame is created once, on the first show or hide, and later calls reuse panel->Frame().
  if (!frame) {
    // The frame takes the panel's design size plus its own title bar and border.
    QSize design = panel->size().expandedTo(panel->sizeHint());
    frame = new PanelFrame(panel);
    MdiArea->addSubWindow(frame);
    frame->ensurePolished();
    QMargins m = frame->contentsMargins();
    // The frame's margins hold its title bar and border, so adding them keeps the panel's content
    // at design size. ensurePolished comes first so the margins are final.
    frame->resize(design + QSize(m.left() + m.right(), m.top() + m.bottom()));
    // Kept hidden so that the show or hide branch below decides visibility.
    frame->hide();
  }
  if (show) {
    // The frame's current bounds are stored in this panel's record and reapplied. The frame is
    // then shown and made the active subwindow.
    _FFM& r = PanelRecords[index];
    r.Left = frame->x();
    r.Top = frame->y();
    r.Width = frame->width();
    r.Height = frame->height();
    frame->setGeometry(r.Left, r.Top, r.Width, r.Height);
    frame->show();
    panel->show();
    MdiArea->setActiveSubWindow(frame);
    frame->raise();
  } else {
    frame->hide();
    // Hiding also runs the panel's close handler.
    panel->RunFormClose();
  }
}

void TMainPanel::OpenPanel(QWidget* form, int index) {
  if (!form || index < 0 || index >= 20) return;
  // On first opening, the frame is created hidden if needed (which also runs the panel's close
  // handler) and moved to the area's top-left corner. Non-panel forms are only marked placed.
  if (!PanelRecords[index].Placed) {
    if (auto* panel = qobject_cast<TPanelForm*>(form)) {
      if (!panel->Frame()) ShowPanel(form, index, false);
      panel->Frame()->move(0, 0);
    }
    PanelRecords[index].Placed = true;
  }
  ShowPanel(form, index, true);
}

std::optional<QString> TMainPanel::FirmwareName() {
  QString name;
  // Any failure of the exchange gives nullopt, whatever name holds.
  if (!P.Mx_UP->ReadFirmwareName(P.G.Channels[0].Devc, name)) return std::nullopt;
  return name;
}

// ---- Read Chip and the register files ----

namespace {
const QString kWarningCaption = QStringLiteral("warning");
const QString kAuxDownloadFail =
    QStringLiteral("Download Fail: the board or the auxiliary chip did not answer; the download did not complete");

// What the user is told of a bulk read that did not complete.
QString ReadFailText(const char* job, BulkRead read) {
  // A not-connected read gives the shared reason text; any other incomplete read says the board
  // stopped answering.
  return QString::fromLatin1(job) + " Fail: " +
         (read == BulkRead::NotConnected ? NotConnectedReason()
                                         : QStringLiteral("the board stopped answering; the views show what was read"));
}
}  // namespace


void TMainPanel::Menu_ReadChipClick() { Menu_ReadRAMClick(); }

// A read that ends part-way keeps what it read: the windows show it, and the user
// is told the read did not complete.
void TMainPanel::Menu_ReadRAMClick() {
  const BulkRead read = ReadChipIntoShadow(*P.Mx_UP);
  // ReadDone is only set here, never cleared. A caller that tests it must clear it first, as
  // LoadVI52R7718Click does.
  if (read == BulkRead::Complete) P.G.ReadDone = true;
  // The views refresh even after a partial read, so they show what was read before the warning
  // appears.
  P.Refresh(RefreshViews::All());
  if (read != BulkRead::Complete) P.dialogs().MessageBox(this, ReadFailText("Read Chip", read), kWarningCaption, MB_OK);
}

void TMainPanel::Menu_ReadREGClick() {
  const BulkRead read = ReadRegistersIntoShadow(*P.Mx_UP);
  P.Refresh(RefreshViews::All());
  if (read != BulkRead::Complete) P.dialogs().MessageBox(this, ReadFailText("Read REG", read), kWarningCaption, MB_OK);
}

void TMainPanel::SaveTableClick() {
  // A cancelled dialog gives an empty path and nothing is written. The save dialog does not
  // confirm replacing an existing file.
  QString path = P.dialogs().SaveFileName(this, FileDialogRequest::ForExtension("ram"));
  if (!path.isEmpty()) WriteTextLines(path, RamArrayFileLines(P.G));
}

void TMainPanel::SaveREGClick() {
  QString path = P.dialogs().SaveFileName(this, FileDialogRequest::ForExtension("reg"));
  if (!path.isEmpty()) WriteTextLines(path, RegisterFileLines(P.G));
}

void TMainPanel::LoadREGClick() {
  // When Start refuses (the hold tests false), the load does not start. The hold lasts to the end
  // of this function.
  const JobGate::Hold job = P.Jobs.Start(this, "Load REG");
  if (!job) return;
  QString path = P.dialogs().OpenFileName(this, FileDialogRequest::ForExtension("reg"));
  // A cancelled dialog or a path that no longer exists ends the load silently.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  const QStringList lines = ReadTextLines(path);
  const std::optional<RegisterLoadFailure> failed = LoadRegisterLines(*P.Mx_UP, lines);
  P.Refresh(RefreshViews::All());
  // The warning comes after the refresh, so the views already show the registers loaded before the
  // failure.
  if (failed) P.dialogs().MessageBox(this, RegisterLoadFailText(*failed, lines, path), kWarningCaption, MB_OK);
}

void TMainPanel::LoadVI52R7718Click() {
  const JobGate::Hold job = P.StartBoardJob(this, "Load Data(VI52R7718)");
  if (!job) return;
  Clock& clock = P.clock();
  // Both waits go through the program clock; longWait is ten times shortWait.
  auto shortWait = [&] { Delay(clock, 0.01 / 86400.0); };
  auto longWait = [&] { Delay(clock, 0.1 / 86400.0); };
  // Lets the status bar repaint between steps, since this handler runs to its end without
  // returning to the event loop.
  auto pump = [] { QCoreApplication::processEvents(); };
  TMx_UP& up = *P.Mx_UP;
  uint8_t* xfer = P.G.XferBuf;

  // Cleared first because Menu_ReadRAMClick only sets it. A read that does not complete stops the
  // download after the read's own warning.
  P.G.ReadDone = false;
  Menu_ReadRAMClick();
  if (!P.G.ReadDone) return;
  // The RAM image and register list are taken from the freshly read shadow.
  const auto image = AuxRamImage(up, P.G);
  const auto list = AuxRegisterPairs(up);
  StatusBar1->SetText(0, "Read Finish !!!");
  pump();

  // A failed auxiliary command ends the download where it is, and the user is told.
  auto fail = [&] { P.dialogs().MessageBox(this, kAuxDownloadFail, kWarningCaption, MB_OK); };
  // Each auxiliary call returns false on failure, and return fail() shows the warning and leaves
  // the rest undone.
  if (!up.UnlockAux(0) || !up.ProbeAux(0)) return fail();
  longWait();
  StatusBar1->SetText(0, "Erase Finish !!!");
  pump();
  if (!up.UnlockAux(0)) return fail();

  // The RAM image goes as 8 blocks of 32 bytes to auxiliary addresses 0x00 to 0xE0, each block
  // copied into the transfer buffer first.
  for (int n = 0; n < 8; ++n) {
    std::copy(image.begin() + 32 * n, image.begin() + 32 * n + 32, xfer);
    if (!up.WriteAuxMem(32 * n, 32, 0)) return fail();
    shortWait();
  }
  // The 72 list bytes fill 32-byte blocks: i = 31 sends a block to 0x100 and i = 63 to 0x120.
  // Bytes 64 to 71 stay in xfer[0..7] and are sent after the loop.
  for (int i = 0; i < 72; ++i) {
    xfer[i % 32] = list[i];
    if (i % 32 == 31) {
      if (!up.WriteAuxMem(0x100 + 32 * (i / 32), 32, 0)) return fail();
      shortWait();
    }
  }
  // The last 8 list bytes go to 0x140 = 0x100 + 64.
  if (!up.WriteAuxMem(0x140, 8, 0)) return fail();
  StatusBar1->SetText(0, "Download Finish !!!");
  pump();
  longWait();

  // Each block is read twice, with a short wait after each read. A failed read stops verification
  // as a failed download.
  auto readTwice = [&](int address) {
    for (int k = 0; k < 2; ++k) {
      if (!up.ReadAuxMem(address, 0)) return false;
      shortWait();
    }
    return true;
  };
  for (int n = 0; n < 8; ++n) {
    if (!readTwice(32 * n)) return fail();
    for (int i = 0; i < 32; ++i)
      if (xfer[32 * n + i] != image[32 * n + i]) {
        P.dialogs().MessageBox(this, "Verifty Ram Fail", "warning", MB_OK);
        return;
      }
  }
  // Up to four blocks are read back, but only the 72 list bytes are compared. k reaches 71 at n =
  // 2, i = 7, where success is reported and the handler returns.
  for (int n = 0; n < 4; ++n) {
    if (!readTwice(0x100 + 32 * n)) return fail();
    for (int i = 0; i < 32; ++i) {
      int k = 32 * n + i;
      if (xfer[0x100 + k] != list[k]) {
        P.dialogs().MessageBox(this, "Verifty Reg Fail", "warning", MB_OK);
        return;
      }
      if (k == 71) {
        StatusBar1->SetText(0, "Verifty OK !!!");
        return;
      }
    }
  }
}

void TMainPanel::SLEEP1Click() {
  // Nothing is sent when LinkOpenOrTell returns false.
  if (!P.Mx_UP->LinkOpenOrTell(QStringLiteral("SLEEP"))) return;
  P.G.PacketBuf[5] = 0xA5;
  P.Mx_UP->SendRegs(0xFD, 1, 0);
}

