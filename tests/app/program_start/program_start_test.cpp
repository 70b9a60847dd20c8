// The built program as `make run` starts it: the executable in a program folder laid out
// as the build folder is, on the simulated board, on a virtual screen (Xvfb). Its main
// window is closed as a window manager closes it when the user clicks the close box (the
// window is asked to close through its WM_DELETE_WINDOW protocol); the program writes its
// settings files and ends with 0.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Bounds of the waits: each ends sooner as soon as what it waits for happens.
constexpr int kPatienceMs = 30'000;

// Copies the files of `from` into `to`, folders included.
bool CopyTree(const QString& from, const QString& to) {
  const QDir source(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo& f : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(f.fileName());
    if (f.isDir() ? !CopyTree(f.filePath(), target) : !QFile::copy(f.filePath(), target)) return false;
  }
  return true;
}

// Polls `done` until it holds or the patience ends.
bool WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(kPatienceMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(50);
  }
  return true;
}

// An X server of its own on a free display, ended with this object.
class VirtualScreen {
public:
  VirtualScreen() {
    server_.setProgram(XVFB_PROGRAM);
    // The server picks a free display and writes its number on standard output.
    server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    server_.start();
    const QDeadlineTimer deadline(kPatienceMs);
    while (!server_.canReadLine() && server_.state() != QProcess::NotRunning && !deadline.hasExpired())
      server_.waitForReadyRead(100);
    bool ok = false;
    const int number = QString::fromLatin1(server_.readLine()).trimmed().toInt(&ok);
    if (ok) display_ = ":" + QString::number(number);
  }
  ~VirtualScreen() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  // ":n", or "" when the server did not start.
  QString Display() const { return display_; }
  QString Log() { return QString::fromLocal8Bit(server_.readAllStandardError()); }

private:
  QProcess server_;
  QString display_;
};

// A client of the virtual screen that finds a program's top-level window and asks it to
// close, as a window manager does.
class WindowManagerClient {
public:
  explicit WindowManagerClient(const QString& display) : c_(xcb_connect(display.toLatin1().constData(), nullptr)) {
    if (xcb_connection_has_error(c_) == 0) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    protocols_ = Atom("WM_PROTOCOLS");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
  }
  ~WindowManagerClient() { xcb_disconnect(c_); }
  WindowManagerClient(const WindowManagerClient&) = delete;
  WindowManagerClient& operator=(const WindowManagerClient&) = delete;

  bool Connected() const { return root_ != XCB_WINDOW_NONE; }

  // The shown top-level window of the program `instance` (its WM_CLASS) that takes the
  // close request; XCB_WINDOW_NONE while there is none.
  xcb_window_t ShownWindowOf(const std::string& instance) {
    if (!Connected()) return XCB_WINDOW_NONE;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr), &free);
    if (!tree) return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      const xcb_window_t w = children[i];
      std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr), &free);
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const std::string wmClass = Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
      if (wmClass.substr(0, wmClass.find('\0')) != instance) continue;
      const std::string protocols = Property(w, protocols_, XCB_ATOM_ATOM);
      for (size_t k = 0; k + sizeof(xcb_atom_t) <= protocols.size(); k += sizeof(xcb_atom_t)) {
        xcb_atom_t a;
        std::memcpy(&a, protocols.data() + k, sizeof a);
        if (a == deleteWindow_) return w;
      }
    }
    return XCB_WINDOW_NONE;
  }

  // The close box's request: WM_DELETE_WINDOW through WM_PROTOCOLS.
  void AskToClose(xcb_window_t w) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = protocols_;
    e.data.data32[0] = deleteWindow_;
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

private:
  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr), &free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }
  std::string Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr), &free);
    if (!r) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       xcb_get_property_value_length(r.get()));
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};

TEST(ProgramStart, RunsOnTheSimulatedBoardAndEndsWhenItsMainWindowIsClosed) {
  // The program folder: the executable beside the chip definition and the examples.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(CopyTree(MX_DATA_DIR, folder.path()));
  ASSERT_TRUE(CopyTree(MX_EXAMPLES_DIR, folder.path()));
  const QString exe = folder.filePath("mx-enob");
  ASSERT_TRUE(QFile::copy(MX_PROGRAM, exe));

  VirtualScreen screen;
  ASSERT_FALSE(screen.Display().isEmpty()) << "Xvfb did not start: " << screen.Log().toStdString();
  WindowManagerClient wm(screen.Display());
  ASSERT_TRUE(wm.Connected()) << "no connection to " << screen.Display().toStdString();

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MX_BOARD", "sim");
  env.insert("DISPLAY", screen.Display());
  env.insert("QT_QPA_PLATFORM", "xcb");  // the tests' own offscreen platform is no screen
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(folder.path());
  program.setProgram(exe);
  program.start();
  ASSERT_TRUE(program.waitForStarted(kPatienceMs));
  const auto ended = [&] { return program.state() == QProcess::NotRunning; };

  xcb_window_t mainWindow = XCB_WINDOW_NONE;
  ASSERT_TRUE(WaitFor([&] {
    program.waitForFinished(0);
    mainWindow = wm.ShownWindowOf("mx-enob");
    return mainWindow != XCB_WINDOW_NONE || ended();
  }));
  ASSERT_NE(mainWindow, XCB_WINDOW_NONE) << "the program ended before it showed a window: "
                                         << program.readAllStandardError().toStdString();
  // The start wrote the settings files it found missing; the close writes them again,
  // and the windows' places.
  const char* const written[] = {"MxADC.cfg", "StepADC.txt", "mx-enob.wst"};
  for (const char* name : written) {
    if (QFile::exists(folder.filePath(name))) {
      ASSERT_TRUE(QFile::remove(folder.filePath(name))) << name;
    }
  }

  wm.AskToClose(mainWindow);
  ASSERT_TRUE(program.waitForFinished(kPatienceMs)) << "the program did not end after its main window was closed";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  for (const char* name : written) EXPECT_GT(QFile(folder.filePath(name)).size(), 0) << name;
}

}  // namespace
