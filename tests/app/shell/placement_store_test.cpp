// Window placements applied at the next start of the program.
#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <map>

#include "app/support/clipped_texts.h"
#include "app/support/program_fixture.h"
#include "kit/form.h"
#include "shell/main_panel.h"
#include "shell/placement_store.h"
#include "shell/register_view.h"
#include "shell/setup_dialog.h"

namespace {

class PlacementProgram : public ProgramTest {
protected:
  // Starts the program and shows its main window, which applies the placements; the
  // placements are made for `screens` (desktop areas, the primary first) when given.
  void StartShown(const QList<QRect>& screens = {}) {
    StartProgram();
    if (!screens.isEmpty()) prog->MainPanel->RestoreWin1->Screens = [screens] { return screens; };
    prog->MainPanel->show();
  }
  // The two lines of a window's (first) entry in the placement file as it is now.
  std::string Entry(const QByteArray& name) const {
    const QByteArray file = ReadFile("mx-enob.wst");
    const qsizetype at = file.indexOf("\r\n" + name + "\r\n");
    if (at < 0) return {};
    const qsizetype end = file.indexOf("\r\n", at + name.size() + 4);
    return file.mid(at + 2, end - at - 2).toStdString();
  }
  static std::string Line(const std::string& name, const std::string& numbers) { return name + "\r\n" + numbers; }
  // The bounds a window's entry holds, read from its line of numbers.
  QRect Stored(const QByteArray& name) const {
    const QList<QByteArray> n = QByteArray::fromStdString(Entry(name)).split('\n').value(1).simplified().split(' ');
    if (n.size() != 6) return {};
    return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
  }
  // An entry's numbers as the file holds them, for a window not showing.
  static std::string Numbers(const QRect& r, Qt::WindowState s = Qt::WindowNoState) {
    const int state = s == Qt::WindowMaximized ? 1 : s == Qt::WindowMinimized ? 2 : 0;
    // Right-aligned in five places; a number that fills them gets a blank before it.
    std::string out;
    for (int v : {r.left(), r.top(), r.width(), r.height(), state, 0}) {
      const QString text = QString::number(v);
      out += (text.size() < 5 ? text.rightJustified(5) : " " + text).toStdString();
    }
    return out;
  }
  // A placement file of these entries.
  void WritePlacements(const std::vector<std::string>& entries) const {
    std::string text = "1.10\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const std::string& e : entries) text += e + "\r\n";
    WriteFile("mx-enob.wst", QByteArray::fromStdString(text));
  }
};

TEST_F(PlacementProgram, PanelBoundsComeBackAtTheNextRun) {
  WriteFile("mx-enob.wst", "garbage\r\n");
  StartShown();
  Click("SMenu_REG");
  prog->Mx_Reg2->Frame()->setGeometry(70, 80, 500, 420);
  StopProgram();
  QByteArray file = ReadFile("mx-enob.wst");
  ASSERT_TRUE(file.startsWith("1.10\r\n"));
  EXPECT_EQ(Entry("Mx_Reg2"), Line("Mx_Reg2", "   70   80  500  420    0    0")) << file.toStdString();

  StartShown();
  EXPECT_EQ(prog->Mx_Reg2->Frame()->geometry(), QRect(70, 80, 500, 420));
  EXPECT_FALSE(prog->Mx_Reg2->Shown());
}

// A window that did not come on screen in a run writes back the entry read for it,
// whatever the toolkit made of its bounds meanwhile; one that did is recorded anew.
TEST_F(PlacementProgram, AWindowNeverShownKeepsItsEntry) {
  const std::string setup = Line("Option", "  300  200  420  380    0    0");
  const std::string panel = Line("Mx_RAM", "   30   40  600  500    1    0");
  WritePlacements({setup, panel});
  StartShown();
  StopProgram();
  EXPECT_EQ(Entry("Option"), setup);
  EXPECT_EQ(Entry("Mx_RAM"), panel);

  // Shown this time: the Setup dialog's entry takes where it was shown.
  StartShown();
  TOption* o = prog->Option;
  QRect shownAt;
  QTimer::singleShot(0, o, [&] {
    shownAt = o->geometry();
    o->BtClose->click();
  });
  Click("SMenu_Option");
  ASSERT_TRUE(shownAt.isValid());
  StopProgram();
  EXPECT_EQ(Entry("Option"), Line("Option", Numbers(shownAt)));
  EXPECT_EQ(Entry("Mx_RAM"), panel);
}

// A panel closed maximized is stored so (state 1 in the file) with the bounds it goes
// back to; at the next run it stays hidden and opens maximized.
TEST_F(PlacementProgram, AMaximizedPanelComesBackMaximized) {
  StartShown();
  Click("SMenu_REG");
  QMdiSubWindow* frame = prog->Mx_Reg2->Frame();
  frame->setGeometry(70, 80, 600, 500);
  frame->showMaximized();
  ASSERT_NE(frame->geometry(), QRect(70, 80, 600, 500));
  StopProgram();
  const std::string maximized = Line("Mx_Reg2", "   70   80  600  500    1    0");
  EXPECT_EQ(Entry("Mx_Reg2"), maximized);

  // A run that never opens it keeps the entry.
  StartShown();
  EXPECT_FALSE(prog->Mx_Reg2->Shown());
  StopProgram();
  EXPECT_EQ(Entry("Mx_Reg2"), maximized);

  StartShown();
  frame = prog->Mx_Reg2->Frame();
  EXPECT_FALSE(prog->Mx_Reg2->Shown());
  Click("SMenu_REG");
  EXPECT_TRUE(frame->isMaximized());
  // Restored: the stored size, at the top-left corner where a run's first opening puts it.
  frame->showNormal();
  EXPECT_EQ(frame->geometry(), QRect(0, 0, 600, 500));
  StopProgram();
  EXPECT_EQ(Entry("Mx_Reg2"), Line("Mx_Reg2", "    0    0  600  500    0    0"));
}

// A name the file holds twice: its first entry is applied, updated at the close and
// applied again at the next run; the second is written back as it was.
TEST_F(PlacementProgram, ANameTwiceGoesThroughItsFirstEntry) {
  const std::string second = Line("Mx_Reg2", "   90  100  520  470    1    0");
  WritePlacements({Line("Mx_Reg2", "   30   40  500  450    0    0"), second});
  StartShown();
  QMdiSubWindow* frame = prog->Mx_Reg2->Frame();
  EXPECT_EQ(frame->geometry(), QRect(30, 40, 500, 450));
  Click("SMenu_REG");
  EXPECT_FALSE(frame->isMaximized());
  frame->setGeometry(50, 60, 510, 460);
  StopProgram();
  const QByteArray file = ReadFile("mx-enob.wst");
  EXPECT_EQ(Entry("Mx_Reg2"), Line("Mx_Reg2", "   50   60  510  460    0    0")) << file.toStdString();
  EXPECT_EQ(file.count("\r\nMx_Reg2\r\n"), 2) << file.toStdString();
  EXPECT_TRUE(file.contains(QByteArray::fromStdString("\r\n" + second + "\r\n"))) << file.toStdString();

  StartShown();
  EXPECT_EQ(prog->Mx_Reg2->Frame()->geometry(), QRect(50, 60, 510, 460));
  Click("SMenu_REG");
  EXPECT_FALSE(prog->Mx_Reg2->Frame()->isMaximized());
}


// Every panel the menu opens, and the Setup dialog, placed in one run (moved and
// resized, one maximized, one minimized) and opened at the next starts: each first
// opening shows the stored size at the top-left corner (a normal one fitted to the
// screen, never below what its content needs), a maximized or minimized
// panel in its state with its normal bounds kept for when it is restored. A run that
// opens nothing changes no entry.
class EveryPanelPlacement : public PlacementProgram {
protected:
  struct Opening {
    const char* item;  // the menu item that opens it
    int index;         // its panel index
    const char* name;  // its entry's name
    Qt::WindowState state = Qt::WindowNoState;  // left so in the first run
  };
  const std::vector<Opening> openings = {
      {"SMenu_RAM", 1, "Mx_RAM"},
      {"SMenu_REG", 2, "Mx_Reg2"},
      {"Menu_ReadAdc", 7, "AnxADC"},
      {"Regist", 8, "TMP"},
      {"Fluke1", 9, "FLUKE"},
      {"BryMenShow1", 10, "Meter"},
      {"Power1", 11, "FPower"},
      {"SMenu_CMP", 14, "DACForm"},
      {"IQTest1", 15, "IQForm"},
      {"WaveGen", 16, "WaveGenForm"},
      {"Bodyfat", 17, "bodyFatForm"},
      {"SMenu_Bodyfat", 18, "bodyfatGUIForm"},
      {"LoadRAM", 19, "ShowWaveForm"},
      // Last: a panel activated while another is maximized is maximized too.
      {"SMenu_OP", 4, "OPForm", Qt::WindowMinimized},
      {"SMenu_ADC", 3, "ADCForm", Qt::WindowMaximized}};

  TPanelForm* Panel(const Opening& o) const { return qobject_cast<TPanelForm*>(prog->PanelOf(o.index)); }
  // Opens it through its menu item ("Load RAM" with a file of the memory banks).
  void Open(const Opening& o) {
    if (std::string(o.item) == "LoadRAM") {
      Click("USBScan");
      sim.dialogs.saveAnswers << Path("banks");
      Click("SaveTable");
      sim.dialogs.openAnswers << Path("banks.ram");
    }
    Click(o.item);
  }
  // Opens the Setup dialog through the menu, runs `whileShown` on it and closes it;
  // gives the bounds it was shown at.
  QRect OpenSetup(const std::function<void(TOption*)>& whileShown = {}) {
    TOption* dialog = prog->Option;
    QRect shownAt;
    QTimer::singleShot(0, dialog, [&] {
      if (whileShown) whileShown(dialog);
      shownAt = dialog->geometry();
      dialog->BtClose->click();
    });
    Click("SMenu_Option");
    return shownAt;
  }
};

TEST_F(EveryPanelPlacement, EachPanelReopensAtItsStoredSizeOverRestarts) {
  // Run 1, no placement file: every panel opens at its design size at 0,0; every
  // other one is then moved and made larger.
  StartShown();
  std::map<int, QRect> normal;  // the normal bounds left at the close
  std::map<int, QSize> need;    // the least size of each panel's frame
  for (size_t i = 0; i < openings.size(); ++i) {
    const Opening& o = openings[i];
    Open(o);
    TPanelForm* panel = Panel(o);
    ASSERT_TRUE(panel && panel->Shown()) << o.item;
    PanelFrame* frame = panel->Frame();
    const QSize design = frame->size();
    EXPECT_EQ(frame->pos(), QPoint(0, 0)) << o.item;
    EXPECT_GE(frame->widget()->width(), panel->minimumSizeHint().width()) << o.item;
    EXPECT_GE(frame->widget()->height(), panel->minimumSizeHint().height()) << o.item;
    need[o.index] = frame->minimumSizeHint();
    if (i % 2 == 0) frame->setGeometry(int(10 + 7 * i), int(20 + 5 * i), design.width() + 31, design.height() + 17);
    normal[o.index] = frame->geometry();
  }
  for (const Opening& o : openings) {
    PanelFrame* frame = Panel(o)->Frame();
    if (o.state == Qt::WindowMinimized) frame->showMinimized();
    if (o.state == Qt::WindowMaximized) frame->showMaximized();
  }
  for (const Opening& o : openings)
    ASSERT_EQ(Panel(o)->Frame()->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), o.state) << o.item;
  const QRect setup = OpenSetup([](TOption* d) { d->move(d->x() + 25, d->y() + 15); });
  ASSERT_TRUE(setup.isValid());
  StopProgram();
  for (const Opening& o : openings)
    EXPECT_EQ(Entry(o.name), Line(o.name, Numbers(normal[o.index], o.state))) << o.item;
  EXPECT_EQ(Entry("Option"), Line("Option", Numbers(setup)));
  const QByteArray placed = ReadFile("mx-enob.wst");

  // Run 2 opens nothing: the file stays as it was.
  StartShown();
  StopProgram();
  EXPECT_EQ(ReadFile("mx-enob.wst"), placed);

  // Runs 3 and 4: each panel's first opening is at 0,0 with its stored size (a normal
  // one within the screen's, yet not below its least), in its stored state; the Setup
  // dialog has its stored size.
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  for (const Opening& o : openings) {
    QRect& r = normal[o.index];
    r = QRect(QPoint(0, 0),
              o.state == Qt::WindowNoState ? r.size().boundedTo(screen).expandedTo(need[o.index]) : r.size());
  }
  for (int run = 3; run <= 4; ++run) {
    StartShown();
    for (const Opening& o : openings) {
      Open(o);
      TPanelForm* panel = Panel(o);
      ASSERT_TRUE(panel && panel->Shown()) << o.item << " run " << run;
      PanelFrame* frame = panel->Frame();
      const QRect stored = normal[o.index];
      EXPECT_EQ(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), o.state)
          << o.item << " run " << run;
      EXPECT_EQ(frame->NormalGeometry(), stored) << o.item << " run " << run;
      if (o.state == Qt::WindowNoState) {
        EXPECT_EQ(frame->geometry(), stored) << o.item << " run " << run;
      }
    }
    EXPECT_EQ(OpenSetup().size(), setup.size()) << "run " << run;
    StopProgram();
    for (const Opening& o : openings)
      EXPECT_EQ(Entry(o.name), Line(o.name, Numbers(normal[o.index], o.state)))
          << o.item << " run " << run;
  }

  // Restored, the maximized and the minimized panel take their normal bounds.
  StartShown();
  for (const Opening& o : openings) {
    Open(o);
    if (o.state == Qt::WindowNoState) continue;
    PanelFrame* frame = Panel(o)->Frame();
    frame->showNormal();
    EXPECT_EQ(frame->geometry(), normal[o.index]) << o.item;
  }
}

// A stored size a panel cannot be seen at (none, negative, below the least size its
// frame can be dragged to) counts as no stored size: the panel opens at its design
// size (fitted to the screen, as every normal panel is, yet not below its least), and
// its entry takes that size, whether the panel was opened in the run or not; so the
// next run opens it whole again. A valid entry beside them is applied as before.
TEST_F(EveryPanelPlacement, ASizeThatCannotBeSeenCountsAsNone) {
  const struct {
    Opening panel;
    QPoint at;
    QSize size;      // stored
    bool maximized;  // stored so
    bool opened;     // opened through the menu in the first run
  } cases[] = {
      {openings[1], {70, 80}, {0, 0}, false, true},       // Mx_Reg2
      {openings[0], {30, 40}, {-200, -100}, false, true},  // Mx_RAM
      {openings[2], {10, 20}, {0, 500}, false, false},     // AnxADC
      {openings[7], {10, 20}, {800, -40}, false, true},    // DACForm
      {openings[9], {50, 60}, {40, 30}, false, true},      // WaveGenForm: below its least size
      {openings[5], {50, 60}, {900, 20}, false, false},    // Meter: too low for its title bar
      {openings[8], {40, 50}, {60, 500}, true, true},      // IQForm
  };
  const Opening valid = openings[12];  // ShowWaveForm
  const QRect validBounds(25, 35, 500, 420);

  // Each panel's design size: the size it has in a run without a placement file.
  StartShown();
  std::map<std::string, QSize> design, least;
  for (const auto& c : cases) {
    design[c.panel.name] = Panel(c.panel)->Frame()->size();
    least[c.panel.name] = Panel(c.panel)->Frame()->minimumSizeHint();
  }
  ASSERT_LT(Panel(valid)->Frame()->minimumSizeHint().width(), validBounds.width());
  ASSERT_LT(Panel(valid)->Frame()->minimumSizeHint().height(), validBounds.height());
  StopProgram();
  QFile::remove(Path("mx-enob.wst"));
  // A normal panel is fitted to the screen, not below its least; a maximized one keeps
  // its size for its restore.
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  auto fitted = [&](const auto& c) { return design[c.panel.name].boundedTo(screen).expandedTo(least[c.panel.name]); };
  auto opensAt = [&](const auto& c) { return c.maximized ? design[c.panel.name] : fitted(c); };

  std::vector<std::string> entries;
  for (const auto& c : cases)
    entries.push_back(Line(c.panel.name, Numbers(QRect(c.at, c.size), c.maximized ? Qt::WindowMaximized
                                                                                     : Qt::WindowNoState)));
  entries.push_back(Line(valid.name, Numbers(validBounds)));
  WritePlacements(entries);

  // Run 1: the panels opened come at 0,0 with their design size (a maximized one when
  // restored); each entry holds the size it opened at, or, unopened, its stored place
  // with its design size.
  StartShown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel.name);
    PanelFrame* frame = Panel(c.panel)->Frame();
    EXPECT_EQ(frame->size(), opensAt(c));
    if (!c.opened) continue;
    Open(c.panel);
    ASSERT_TRUE(Panel(c.panel)->Shown());
    EXPECT_EQ(frame->isMaximized(), c.maximized);
    frame->showNormal();
    EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), opensAt(c)));
  }
  Open(valid);
  EXPECT_EQ(Panel(valid)->Frame()->geometry(), QRect(QPoint(0, 0), validBounds.size()));
  StopProgram();
  for (const auto& c : cases)
    EXPECT_EQ(Entry(c.panel.name),
              Line(c.panel.name, Numbers(c.opened ? QRect(QPoint(0, 0), opensAt(c)) : QRect(c.at, fitted(c)))));
  EXPECT_EQ(Entry(valid.name), Line(valid.name, Numbers(QRect(QPoint(0, 0), validBounds.size()))));

  // Run 2: every one of them opens whole at its design size; the file keeps it.
  StartShown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel.name);
    Open(c.panel);
    EXPECT_EQ(Panel(c.panel)->Frame()->geometry(), QRect(QPoint(0, 0), fitted(c)));
  }
  StopProgram();
  for (const auto& c : cases)
    EXPECT_EQ(Entry(c.panel.name), Line(c.panel.name, Numbers(QRect(QPoint(0, 0), fitted(c)))));
}

// On a screen narrower than the I/Q and body-fat test windows, both open at least at
// the size their content needs, every text whole, at the first start (no placement
// file) and at each start after; the close stores no smaller size. On a larger screen
// they open so too.
TEST_F(PlacementProgram, ImpedanceWindowsOpenWholeOnSmallScreensOverRestarts) {
  const struct {
    const char* item;
    int index;
    const char* name;
  } windows[] = {{"IQTest1", 15, "IQForm"}, {"Bodyfat", 17, "bodyFatForm"}};
  for (const QSize screen : {QSize(1024, 600), QSize(1366, 768)}) {
    QFile::remove(Path("mx-enob.wst"));
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height() << ", start " << run);
      StartShown({QRect(QPoint(0, 0), screen)});
      std::map<std::string, QSize> frameNeeds;
      for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        Click(w.item);
        auto* panel = qobject_cast<TPanelForm*>(prog->PanelOf(w.index));
        ASSERT_TRUE(panel && panel->Shown());
        QCoreApplication::processEvents();
        const QSize need = panel->minimumSizeHint();
        EXPECT_GE(panel->width(), need.width());
        EXPECT_GE(panel->height(), need.height());
        EXPECT_EQ(ClippedTexts(panel).join("\n").toStdString(), "");
        frameNeeds[w.name] = panel->Frame()->minimumSizeHint();
      }
      StopProgram();
      for (const auto& w : windows) {
        const QRect stored = Stored(w.name);
        EXPECT_GE(stored.width(), frameNeeds[w.name].width()) << w.name;
        EXPECT_GE(stored.height(), frameNeeds[w.name].height()) << w.name;
      }
    }
  }
}

// The main window and a panel stored where their title bars lie off every screen (a
// file edited by hand, or written with a second screen left of the first): the main
// window is pulled back until its title bar can be grabbed on a screen, at every start,
// and the next close stores that position; a position whose title bar can be grabbed
// comes back as stored. A panel's screen is the main window's client area: its first
// opening puts it at 0,0, and its entry, unopened, takes the position pulled back.
TEST_F(PlacementProgram, WindowsStoredOffTheScreenArePulledBack) {
  // The screens' available areas: a 1,024 x 600 screen less a dock at its left and a
  // bar at its top; a 1,920 x 1,080 screen at its left.
  const QRect screen(64, 27, 960, 573);
  const QRect leftScreen(-1920, 0, 1920, 1080);
  const struct {
    QPoint stored;
    bool twoScreens;  // the screen at the left present
    QPoint mainAt;    // where the main window comes
    QPoint panelAt;   // what the panel's entry takes
  } cases[] = {
      {{-5000, -5000}, false, {64, 27}, {0, 0}},    {{-3000, 100}, false, {64, 100}, {0, 100}},
      {{100, -3000}, false, {100, 27}, {100, 0}},   {{160, 40}, false, {160, 40}, {160, 40}},
      {{-1500, 100}, true, {-1500, 100}, {0, 100}}, {{-1500, 100}, false, {64, 100}, {0, 100}},
  };
  const QSize mainSize(900, 500);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored at " << c.stored.x() << ", " << c.stored.y()
                                    << (c.twoScreens ? " with the screen at the left" : ""));
    const QList<QRect> screens = c.twoScreens ? QList<QRect>{screen, leftScreen} : QList<QRect>{screen};
    WritePlacements({Line("MainPanel", Numbers(QRect(c.stored, mainSize))),
                     Line("Mx_Reg2", Numbers(QRect(c.stored, QSize(600, 500))))});
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(testing::Message() << "start " << run);
      StartShown(screens);
      EXPECT_EQ(prog->MainPanel->geometry(), QRect(c.mainAt, mainSize));
      StopProgram();
      EXPECT_EQ(Stored("MainPanel"), QRect(c.mainAt, mainSize));
      EXPECT_EQ(Stored("Mx_Reg2").topLeft(), c.panelAt);
    }
  }
}

}  // namespace
