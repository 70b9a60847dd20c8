#include "shell/placement_store.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/errors.h"
#include "common/text_encoding.h"

namespace {
// The file stores 1 for maximized and 2 for minimized, the reverse of WindowState.
uint8_t FileStateOf(uint8_t s) { return s == 2 ? 1 : s == 1 ? 2 : 0; }
uint8_t StateOfFile(int s) { return s == 1 ? 2 : s == 2 ? 1 : 0; }

// Pixels of a window kept on its screen at the right and below.
constexpr int kEdge = 20;
// The window buttons at the right end of a title bar, which do not drag the window.
constexpr int kButtons = 100;
// Beyond any desktop: stored numbers are bounded to it, so no sum of them overflows.
constexpr int kFar = 1 << 24;

int Bounded(int v) { return std::clamp(v, -kFar, kFar); }

// The stretch of the title bar that drags the window, [first, second): from its left
// end up to the window buttons, and never shorter than kEdge.
std::pair<int, int> Grip(const QRect& r) {
  return {r.left(), r.left() + std::max(kEdge, r.width() - kButtons)};
}

// Whether the title bar of r can be grabbed on screen s: its top edge lies on the
// screen with room below it, and kEdge pixels of its grip lie across the screen.
bool CanGrab(const QRect& r, const QRect& s) {
  const auto [from, to] = Grip(r);
  const int across = std::min(to, s.left() + s.width()) - std::max(from, s.left());
  return across >= kEdge && r.top() >= s.top() && r.top() <= s.top() + s.height() - kEdge;
}

// The screen r belongs on: the first on which its title bar can be grabbed, else the
// one nearest its grip (the first of equals, the primary screen leading).
QRect HomeScreen(const QRect& r, const QList<QRect>& screens) {
  for (const QRect& s : screens)
    if (CanGrab(r, s)) return s;
  // Named apart: a lambda may not capture a structured binding everywhere (clang 14).
  const auto grip = Grip(r);
  const int from = grip.first, to = grip.second;
  auto distance = [&](const QRect& s) {
    const int64_t dx = std::max({0, s.left() - to, from - (s.left() + s.width())});
    const int64_t dy = std::max({0, s.top() - r.top(), r.top() - (s.top() + s.height())});
    return dx * dx + dy * dy;
  };
  return *std::min_element(screens.begin(), screens.end(),
                           [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
}
}  // namespace

TRestoreWin::TRestoreWin(const QString& baseName) : base_(baseName) {}

QString TRestoreWin::PlacementFile() const {
  return base_ + "." + (ExtName.isEmpty() ? QStringLiteral("wst") : ExtName);
}

const TRestoreWin::Node* TRestoreWin::Find(const QString& name) const {
  for (const Node& n : PlacementTable)
    if (n.Name == name) return &n;
  return nullptr;
}

TRestoreWin::Node* TRestoreWin::Find(const QString& name) {
  return const_cast<Node*>(std::as_const(*this).Find(name));
}

void TRestoreWin::FormShowHook() {
  if (first_show_ && Enabled) {
    LoadFromFile();
    ApplyToAllForms();
  }
  first_show_ = false;
}

void TRestoreWin::FormCloseHook() {
  if (Enabled) SaveToFile();
}

void TRestoreWin::Parse(const QByteArray& content) {
  QList<QByteArray> lines = content.split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  int at = 0;
  auto next = [&](QByteArray& out) {
    if (at >= lines.size()) return false;
    out = lines[at++];
    return true;
  };
  QByteArray line;
  if (!next(line) || line != "1.10") return;
  if (!next(line)) return;
  bool ok = false;
  int count = line.trimmed().toInt(&ok);
  if (!ok) return;
  if (count > Capacity) count = Capacity;
  for (int i = 0; i < count && PlacementCount() < Capacity; ++i) {
    QByteArray name, numbers;
    if (!next(name) || !next(numbers)) return;
    QList<QByteArray> words = numbers.simplified().split(' ');
    if (words.size() < 6) return;
    int v[6];
    for (int k = 0; k < 6; ++k) {
      v[k] = words[k].toInt(&ok);
      if (!ok) return;
    }
    Node n;
    n.Name = QString::fromUtf8(name);
    n.Left = v[0];
    n.Top = v[1];
    n.Width = v[2];
    n.Height = v[3];
    n.WindowState = StateOfFile(v[4]);
    n.Shown = v[5] == 1 ? 1 : 0;
    PlacementTable.append(n);
  }
}

void TRestoreWin::LoadFromFile() {
  // A file that cannot be read is passed over: the windows keep their places.
  if (!QFile::exists(PlacementFile())) return;
  try {
    Parse(ReadFileBytes(PlacementFile()));
  } catch (const EInOutError&) {
  }
}

QByteArray TRestoreWin::Serialize() const {
  const int count = std::min(PlacementCount(), Capacity);
  QByteArray out = "1.10\r\n" + QByteArray::number(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    const Node& n = PlacementTable[i];
    // A name is one line.
    QByteArray name = n.Name.toUtf8();
    name.replace('\r', ' ').replace('\n', ' ');
    out += name + "\r\n";
    // Right-aligned in five places; a number that fills them (10428, -1920) or more
    // gets a blank before it, so numbers never run together.
    for (int v : {n.Left, n.Top, n.Width, n.Height, int(FileStateOf(n.WindowState)), int(n.Shown)}) {
      const QByteArray text = QByteArray::number(v);
      out += text.size() < 5 ? text.rightJustified(5, ' ') : " " + text;
    }
    out += "\r\n";
  }
  return out;
}

void TRestoreWin::SaveToFile() {
  for (const Window& w : Windows) RecordForm(w);
  WriteFileBytes(PlacementFile(), Serialize());
}

void TRestoreWin::ApplyToAllForms() {
  for (const Window& w : Windows) ApplyToForm(w);
}

QRect TRestoreWin::FitToScreen(QRect r, uint8_t state, const Window& w) const {
  QList<QRect> screens = Screens ? Screens() : QList<QRect>();
  if (screens.isEmpty()) return r;
  // A panel's screen is the main window's client area, as large as the primary screen.
  if (w.inMainWindow) screens = {QRect(QPoint(0, 0), screens.first().size())};
  const QRect s = HomeScreen(r, screens);
  if (state == 0 && w.sizeable) {
    // Not above the screen, yet never below what the content needs: on a small screen
    // the window is larger than the screen, and the main window scrolls.
    const QSize least = w.minimumSize ? w.minimumSize() : QSize();
    r.setWidth(std::max(std::min(r.width(), s.width()), least.width()));
    r.setHeight(std::max(std::min(r.height(), s.height()), least.height()));
  }
  const int right = s.left() + s.width();
  const int bottom = s.top() + s.height();
  if (r.left() > right - kEdge) r.moveLeft(right - r.width());
  if (r.top() > bottom - kEdge) r.moveTop(bottom - r.height());
  // Off the left or top edge, or pushed there by a window higher or wider than the
  // screen: the title bar comes back onto the screen.
  if (r.top() < s.top()) r.moveTop(s.top());
  if (Grip(r).second < s.left() + kEdge) r.moveLeft(s.left());
  return r;
}

void TRestoreWin::ApplyToForm(const Window& w) {
  Node* n = Find(w.name);
  if (!n || !w.designedPosition) return;
  QRect r = w.bounds ? w.bounds() : QRect();
  const QPoint stored(Bounded(n->Left), Bounded(n->Top));
  r.moveTo(stored);
  bool sizeUnseen = false;
  if (w.sizeable) {
    const QSize size(Bounded(n->Width), Bounded(n->Height));
    const QSize least = w.minimumSize ? w.minimumSize() : QSize();
    sizeUnseen = size.width() <= 0 || size.height() <= 0 || size.width() < least.width() ||
                 size.height() < least.height();
    if (!sizeUnseen) r.setSize(size);
  }
  r = FitToScreen(r, n->WindowState, w);
  // Written back at every close, such a size or position would lose the window for
  // good: the entry takes what the window got.
  if (sizeUnseen) {
    n->Width = r.width();
    n->Height = r.height();
  }
  if (r.topLeft() != QPoint(n->Left, n->Top)) {
    n->Left = r.left();
    n->Top = r.top();
  }
  // The bounds first, then the state: a maximized window goes back to them.
  if (w.setBounds) w.setBounds(r, w.sizeable);
  if (w.setState) w.setState(n->WindowState);
  if (AutoShow && n->Shown && w.show) w.show();
}

void TRestoreWin::RecordForm(const Window& w) {
  Node* n = Find(w.name);
  if (n && w.shownInSession && !w.shownInSession()) return;
  if (!n) {
    if (PlacementCount() >= Capacity) return;
    PlacementTable.append(Node{});
    n = &PlacementTable.last();
  }
  QRect r = w.bounds ? w.bounds() : QRect();
  n->Left = r.left();
  n->Top = r.top();
  n->Width = r.width();
  n->Height = r.height();
  n->WindowState = w.state ? w.state() : 0;
  n->Shown = w.showing && w.showing() ? 1 : 0;
  n->Name = w.name;
}
