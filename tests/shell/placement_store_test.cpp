// The window placement store: its file, and placements applied at the next start.
#include <gtest/gtest.h>

#include <QFile>
#include <array>
#include <vector>

#include "shell/placement_store.h"

namespace {

struct FakeWindow {
  QRect rect{10, 20, 300, 200};
  uint8_t state = 0;
  bool visible = false;
  int shows = 0;
  TRestoreWin::Window Bind(const QString& name) {
    TRestoreWin::Window w;
    w.name = name;
    w.bounds = [this] { return rect; };
    w.setBounds = [this](const QRect& r, bool) { rect = r; };
    w.state = [this] { return state; };
    w.setState = [this](uint8_t s) { state = s; };
    w.showing = [this] { return visible; };
    w.show = [this] { ++shows; };
    return w;
  }
};

TEST(PlacementStore, FileFormatRoundTrip) {
  TRestoreWin store("/nonexistent/prog");
  FakeWindow a, b;
  a.rect = QRect(1, 2, 640, 480);
  a.state = 2;  // maximized
  a.visible = true;
  b.rect = QRect(-5, 7, 100, 50);
  store.RecordForm(a.Bind("MainPanel"));
  store.RecordForm(b.Bind("Mx_Reg2"));
  EXPECT_EQ(store.Serialize(),
            "1.10\r\n2\r\nMainPanel\r\n    1    2  640  480    1    1\r\n"
            "Mx_Reg2\r\n   -5    7  100   50    0    0\r\n");
  TRestoreWin again("/nonexistent/prog");
  again.Parse(store.Serialize());
  ASSERT_EQ(again.PlacementCount(), 2);
  EXPECT_EQ(again.PlacementTable[0].WindowState, 2);
  EXPECT_EQ(again.PlacementTable[0].Shown, 1);
  EXPECT_EQ(again.PlacementTable[1].Left, -5);
  EXPECT_EQ(store.PlacementFile(), "/nonexistent/prog.wst");
  store.ExtName = "";
  EXPECT_EQ(store.PlacementFile(), "/nonexistent/prog.wst");
}

TEST(PlacementStore, WideAndNegativeNumbersStaySeparate) {
  // Numbers that fill the five places or more get a blank before them; the others
  // keep the right-aligned form.
  TRestoreWin store("/x");
  FakeWindow a;
  a.rect = QRect(-1920, -1080, 10428, 768);
  store.RecordForm(a.Bind("MainPanel"));
  EXPECT_EQ(store.Serialize(), "1.10\r\n1\r\nMainPanel\r\n -1920 -1080 10428  768    0    0\r\n");

  const QRect cases[] = {{-1920, -1080, 1920, 1080}, {10428, 20000, 99999, 12345}, {-9999, 9999, -10000, 0},
                         {-1000000, -2000000, 1000000, 2000000}, {0, 0, 0, 0}};
  TRestoreWin written("/x");
  std::vector<FakeWindow> windows(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    windows[i].rect = cases[i];
    windows[i].state = static_cast<uint8_t>(i % 3);
    windows[i].visible = i % 2;
    written.RecordForm(windows[i].Bind(QString("W%1").arg(i)));
  }
  TRestoreWin read("/x");
  read.Parse(written.Serialize());
  ASSERT_EQ(read.PlacementCount(), static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TRestoreWin::Node& n = read.PlacementTable[static_cast<int>(i)];
    EXPECT_EQ(n.Left, cases[i].left()) << i;
    EXPECT_EQ(n.Top, cases[i].top()) << i;
    EXPECT_EQ(n.Width, cases[i].width()) << i;
    EXPECT_EQ(n.Height, cases[i].height()) << i;
    EXPECT_EQ(n.WindowState, i % 3) << i;
    EXPECT_EQ(n.Shown, i % 2) << i;
  }
}

TEST(PlacementStore, BadFilesAreReadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    QByteArray content;
    int entries;
  };
  QByteArray many = "1.10\r\n55\r\n";
  for (int i = 0; i < 55; ++i) many += "W" + QByteArray::number(i) + "\r\n 0 0 10 10 0 0\r\n";
  const Case cases[] = {
      {"wrong version", "1.11\r\n1\r\nA\r\n 1 2 3 4 0 0\r\n", 0},
      {"count above the capacity", many, 40},
      {"short file", "1.10\r\n3\r\nA\r\n 1 2 3 4 0 0\r\nB\r\n", 1},
      {"not a number", "1.10\r\n2\r\nA\r\n 1 x 3 4 0 0\r\nB\r\n 1 2 3 4 0 0\r\n", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    TRestoreWin store("/x");
    store.Parse(c.content);
    EXPECT_EQ(store.PlacementCount(), c.entries) << c.what;
  }
}

TEST(PlacementStore, ApplyHonoursPositionModeSizeAndScreen) {
  TRestoreWin store("/x");
  store.Screens = [] { return QList<QRect>{{0, 0, 800, 600}}; };
  store.Parse("1.10\r\n3\r\nA\r\n  900  100 1000  200    0    1\r\nB\r\n   30   40   50   60    1    0\r\n"
              "C\r\n    5    5    5    5    0    0\r\n");
  FakeWindow a, b, c;
  auto wa = a.Bind("A");
  auto wb = b.Bind("B");
  auto wc = c.Bind("C");
  wc.designedPosition = false;
  store.ApplyToForm(wa);
  EXPECT_EQ(a.rect, QRect(0, 100, 800, 200));  // fitted to the screen
  EXPECT_EQ(a.shows, 1);
  store.ApplyToForm(wb);
  EXPECT_EQ(b.state, 2);  // state 1 in the file is maximized
  EXPECT_EQ(b.rect, QRect(30, 40, 50, 60));
  EXPECT_EQ(b.shows, 0);
  store.ApplyToForm(wc);
  EXPECT_EQ(c.rect, QRect(10, 20, 300, 200));  // keeps the toolkit's placement
  // Entries of windows that no longer exist are written again.
  store.Windows = {wa};
  EXPECT_TRUE(store.Serialize().contains("\r\nC\r\n"));
}

// A stored size the window cannot be seen at keeps the window's own size, and the
// entry takes it; a size at the least one, or any positive size of a window that
// names none, is applied.
TEST(PlacementStore, ASizeThatCannotBeSeenKeepsTheWindowsOwn) {
  const struct {
    QSize stored;
    bool withLeast;  // the window's least size is 100 x 80
    QSize applied;
  } cases[] = {{{0, 0}, true, {300, 200}},    {{-5, 50}, true, {300, 200}}, {{150, 0}, false, {300, 200}},
               {{99, 200}, true, {300, 200}}, {{300, 79}, true, {300, 200}}, {{100, 80}, true, {100, 80}},
               {{1, 1}, false, {1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.width() << " x " << c.stored.height());
    TRestoreWin store("/x");
    store.Screens = [] { return QList<QRect>{{0, 0, 800, 600}}; };
    store.Parse(QStringLiteral("1.10\r\n1\r\nA\r\n 30 40 %1 %2 0 0\r\n")
                    .arg(c.stored.width())
                    .arg(c.stored.height())
                    .toLatin1());
    FakeWindow a;
    TRestoreWin::Window w = a.Bind("A");
    if (c.withLeast) w.minimumSize = [] { return QSize(100, 80); };
    store.ApplyToForm(w);
    EXPECT_EQ(a.rect, QRect(QPoint(30, 40), c.applied));
    // The entry holds the size the window has.
    const TRestoreWin::Node& n = store.PlacementTable[0];
    EXPECT_EQ(QSize(n.Width, n.Height), c.applied);
  }
}

// Where a stored window comes back on a desktop of one 1,024 x 600 screen, or of that
// screen with a 1,920 x 1,080 one at its left: a window whose title bar can be grabbed
// on a screen stays as stored; any other is pulled back until it can, and its entry
// takes that position. A normal window is fitted to its screen but never below the
// size its content needs (700 x 500 unless given); a panel's screen is the main window's
// client area, at 0,0. Numbers far beyond any desktop come back on the screen too.
TEST(PlacementStore, WindowsComeBackWhereTheirTitleBarCanBeGrabbed) {
  const QRect primary(0, 0, 1024, 600);
  const QRect left(-1920, 0, 1920, 1080);
  const int far = 2147483647;
  const struct {
    const char* what;
    std::array<int, 4> stored;  // x, y, width, height as the file holds them
    bool twoScreens;
    uint8_t state;  // in-memory WindowState
    bool inMainWindow;
    QRect applied;
    QSize need = {700, 500};
  } cases[] = {
      {"inside", {100, 50, 800, 520}, false, 0, false, {100, 50, 800, 520}},
      {"on the left screen", {-1500, 100, 800, 520}, true, 0, false, {-1500, 100, 800, 520}},
      {"across both screens", {-300, 40, 800, 520}, true, 0, false, {-300, 40, 800, 520}},
      // The title bar's grip ends 100 px before the window's right end, at the buttons.
      {"20 px of the grip on screen", {-680, 10, 800, 520}, false, 0, false, {-680, 10, 800, 520}},
      {"19 px of the grip on screen", {-681, 10, 800, 520}, false, 0, false, {0, 10, 800, 520}},
      {"far left and up", {-5000, -5000, 800, 520}, false, 0, false, {0, 0, 800, 520}},
      {"far left", {-3000, 100, 800, 520}, false, 0, false, {0, 100, 800, 520}},
      {"far up", {100, -3000, 800, 520}, false, 0, false, {100, 0, 800, 520}},
      {"just above the top", {100, -1, 800, 520}, false, 0, false, {100, 0, 800, 520}},
      {"left of the left screen", {-5000, 100, 800, 520}, true, 0, false, {-1920, 100, 800, 520}},
      {"below the left screen", {-1500, 2000, 800, 520}, true, 0, false, {-1500, 560, 800, 520}},
      {"20 px on the right", {1004, 580, 800, 520}, false, 0, false, {1004, 580, 800, 520}},
      {"beyond the right and bottom", {1005, 581, 800, 520}, false, 0, false, {224, 80, 800, 520}},
      {"wider and higher than the screen", {0, 0, 1500, 900}, false, 0, false, {0, 0, 1024, 600}},
      {"squeezed below its need", {10, 20, 400, 300}, false, 0, false, {10, 20, 700, 500}},
      {"need above the screen", {-2000, 590, 1500, 900}, false, 0, false, {0, 0, 1100, 650}, {1100, 650}},
      {"need above the screen, beyond its right", {1010, 100, 1200, 700}, false, 0, false, {-76, 100, 1100, 650},
       {1100, 650}},
      {"maximized, kept off the screen", {-3000, -3000, 1500, 900}, false, 2, false, {0, 0, 1500, 900}},
      {"minimized, kept off the screen", {100, -3000, 800, 520}, false, 1, false, {100, 0, 800, 520}},
      {"panel off the left", {-3000, 100, 800, 520}, true, 0, true, {0, 100, 800, 520}},
      {"panel inside", {30, 40, 800, 520}, true, 0, true, {30, 40, 800, 520}},
      {"numbers beyond any desktop", {far, far, far, far}, false, 0, false, {0, 0, 1024, 600}},
      {"negative numbers beyond any desktop", {-far, -far, 900, 500}, false, 2, false, {0, 0, 900, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRestoreWin store("/x");
    store.Screens = [&] { return c.twoScreens ? QList<QRect>{primary, left} : QList<QRect>{primary}; };
    // The file form; the store's WindowState 2 is state 1 in the file.
    store.Parse(QStringLiteral("1.10\r\n1\r\nA\r\n %1 %2 %3 %4 %5 0\r\n")
                    .arg(c.stored[0])
                    .arg(c.stored[1])
                    .arg(c.stored[2])
                    .arg(c.stored[3])
                    .arg(c.state == 2 ? 1 : c.state == 1 ? 2 : 0)
                    .toLatin1());
    ASSERT_EQ(store.PlacementCount(), 1);
    FakeWindow a;
    TRestoreWin::Window w = a.Bind("A");
    w.minimumSize = [&] { return c.need; };
    w.inMainWindow = c.inMainWindow;
    store.ApplyToForm(w);
    EXPECT_EQ(a.rect, c.applied);
    EXPECT_EQ(a.state, c.state);
    // The entry holds the position the window came to, and the size stored unless that
    // was below the need.
    const TRestoreWin::Node& n = store.PlacementTable[0];
    EXPECT_EQ(QPoint(n.Left, n.Top), c.applied.topLeft());
  }
}

// A dialog keeps its own size; only its position is stored, and pulled back.
TEST(PlacementStore, ADialogOffTheScreenIsPulledBack) {
  TRestoreWin store("/x");
  store.Screens = [] { return QList<QRect>{{0, 0, 1366, 768}}; };
  store.Parse("1.10\r\n2\r\nD\r\n -3000  100  100   30    0    0\r\nE\r\n  300  200  100   30    0    0\r\n");
  FakeWindow d, e;
  d.rect = e.rect = QRect(0, 0, 420, 380);
  TRestoreWin::Window wd = d.Bind("D"), we = e.Bind("E");
  wd.sizeable = we.sizeable = false;
  store.ApplyToForm(wd);
  store.ApplyToForm(we);
  EXPECT_EQ(d.rect, QRect(0, 100, 420, 380));
  EXPECT_EQ(e.rect, QRect(300, 200, 420, 380));
}

}  // namespace
