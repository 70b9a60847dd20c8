/*
 * Builds the body-fat test window, loads and saves its settings file, keeps the register table's
 * texts in step with the column addresses in the shared BodyFatState, and starts the calibration,
 * the impedance run and the automatic test through the run functions. Each run is started from a
 * button click under a board job from P.StartBoardJob; while it runs, RunLock disables the
 * settings and the table, and RunHost reads the boxes left open and shows the results. A second
 * click on a running button only sets TestIdle or AutoIdle. kept_ holds the file entries the edits
 * cannot show, so that AddressText and ValueText can hand back the whole line until the user
 * changes that entry.
 */
#include "impedance/bodyfat_test_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <utility>
#include <vector>

#include "common/capture_texts.h"
#include "common/errors.h"
#include "common/figure_text.h"
#include "common/handler_guard.h"
#include "common/number_text.h"
#include "common/scope_exit.h"
#include "common/settings_reader.h"
#include "common/text_encoding.h"
#include "impedance/job_refresh.h"
#include "kit/bench.h"
#include "kit/plain_controls.h"
#include "link/mx_up.h"
#include "platform/dialogs.h"

namespace {

const char kAutoTestWarningCaption[] = "warnning";
const char kWarningCaption[] = "warning";
// The progress label's text at construction and after ClearResults at each run's start.
const char kNoProgress[] = "1 file 0 Data";
// Appended to "Impedance Test" or "Auto Test" by StoppedNotice.
const char kStoppedText[] = " stopped before it completed: the logs hold the Data taken so far";


// Disables controls for the length of a run and enables them again on every way out.
class RunLock {
public:
  // Each listed control is enabled again in the destructor, even one that was disabled before the
  // lock; callers that need a different state set it after the lock's scope ends. Copying is
  // deleted, so the controls are enabled once, when the single lock goes.
  explicit RunLock(std::vector<QWidget*> controls) : controls_(std::move(controls)) {
    for (QWidget* w : controls_) w->setEnabled(false);
  }
  ~RunLock() {
    for (QWidget* w : controls_) w->setEnabled(true);
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

private:
  std::vector<QWidget*> controls_;
};

// Keeps a control's place in its layout while it is hidden, so the window does not
// move when the channel count changes.
void KeepPlace(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  // Without this a hidden channel row would give up its space and the grid would close up.
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

// The key filter of the register table: hexadecimal digits, Backspace, Ctrl+C and
// Ctrl+V pass; other characters and control letters are dropped. Keys that type
// nothing (arrows, Delete, Tab) keep their ordinary work.
bool DropsTableKey(const QKeyEvent* e) {
  // With Ctrl or Meta held, only the letters C and V pass: Ctrl+X or Ctrl+A returns true, which
  // drops the key in the event filter. Non-letter keys with these modifiers pass.
  if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
    const int k = e->key();
    return k >= Qt::Key_A && k <= Qt::Key_Z && k != Qt::Key_C && k != Qt::Key_V;
  }
  const QString t = e->text();
  // A key with no text, or whose first character is not printable (Backspace's text is a control
  // character), goes to the edit. A printable non-hex character such as "G" or a space is dropped.
  if (t.isEmpty() || !t.at(0).isPrint()) return false;
  return !IsHexDigit(t.at(0));
}

// A focus change that leaves an edit, not a switch to another window or a popup.
bool LeavesEdit(const QEvent* e) {
  if (e->type() != QEvent::FocusOut) return false;
  const Qt::FocusReason r = static_cast<const QFocusEvent*>(e)->reason();
  // Losing focus because another window was activated or a popup opened (a message box, a combo's
  // list) does not run an edit's exit handler.
  return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

// (1, 10, " s") gives "1 s" .. "10 s"; (1, 10, "00") gives "100" .. "1000", the same counts
// BodyFatLimitsFrom derives as (index + 1) x 100.
QStringList Numbered(int from, int to, const QString& suffix) {
  QStringList items;
  for (int n = from; n <= to; ++n) items << QString::number(n) + suffix;
  return items;
}

// A captioned box and the grid of its controls.
QGridLayout* GridBox(QGroupBox* box, const char* name) {
  box->setObjectName(name);
  auto* g = new QGridLayout(box);
  g->setHorizontalSpacing(4);
  g->setVerticalSpacing(3);
  return g;
}

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// Column first, then row: k = 2, j = 7 gives "edtAddr2_7". The row suffix sets it apart from the
// address edit "edtAddr2".
QString ValueEditName(int k, int j) { return "edtAddr" + QString::number(k) + '_' + QString::number(j); }

TbodyFatForm::TbodyFatForm(Bench& program, QWidget* parent)
    : TPanelForm(program, "bodyFatForm", QString::fromUtf8("Body fat GUI Form"), parent) {
  auto* top = new QHBoxLayout;
  labRref = NamedLabel("labRref", "Rref(OHM)=", this);
  labRref->setCursor(Qt::PointingHandCursor);
  // The window's event filter makes this label a second Impedance Test button; see FilterEvent.
  labRref->installEventFilter(this);
  edtRref = Edit("edtRref", this, "1000", 90);
  edtFreq = Edit("edtFreq", this, "1000", 90);
  // The user cannot type here; SetFrequencyText is how its text changes.
  edtFreq->setReadOnly(true);
  top->addWidget(labRref);
  top->addWidget(edtRref);
  top->addSpacing(24);
  top->addWidget(CaptionLabel(this, "Frequency(Hz)="));
  top->addWidget(edtFreq);
  top->addStretch(1);

  auto* left = new QVBoxLayout;
  left->addWidget(BuildSettingsBox());
  left->addWidget(BuildRegisterBox());
  left->addStretch(1);

  auto* lower = new QHBoxLayout;
  lower->addWidget(BuildResultsBox());
  lower->addWidget(BuildCommands(), 0, Qt::AlignTop);
  lower->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(BuildReadBox());
  right->addLayout(lower);
  right->addStretch(1);

  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addSpacing(8);
  body->addLayout(right, 1);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(10, 10, 10, 10);
  main->addLayout(top);
  main->addLayout(body, 1);

  // Only channel row 1 stays visible, matching cbChannels' starting index 0, which means one
  // channel.
  ShowChannelRows(2, BodyFatMaxChannels, false);
  resize(sizeHint());
}

QLineEdit* TbodyFatForm::Edit(const QString& name, QWidget* parent, const QString& text, int width) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

QLabel* TbodyFatForm::NamedLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QWidget* TbodyFatForm::BuildSettingsBox() {
  auto* box = new QGroupBox("AC Set", this);
  QGridLayout* g = GridBox(box, "GroupBoxACSet");
  rbTime = new QRadioButton("Measuring Time", box);
  rbTime->setObjectName("rbTime");
  rbAmount = new QRadioButton("Measuring Amount", box);
  rbAmount->setObjectName("rbAmount");
  rbAmount->setChecked(true);
  auto combo = [box](const char* name, const QStringList& items, int index) {
    auto* c = new QComboBox(box);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
  };
  cbTime = combo("cbTime", Numbered(1, 10, " s"), 0);
  cbAmount = combo("cbAmount", Numbered(1, 10, "00"), 0);
  scanTimer = combo("scanTimer", {"100 ms", "250 ms", "500 ms", "1 s", "2 s"}, 1);
  cbChannels = combo("cbChannels", Numbered(1, BodyFatMaxChannels, QString()), 0);
  // activated is emitted only on a user choice, not on setCurrentIndex, so ApplySettings has to
  // update ChannelIndex and the rows itself.
  connect(scanTimer, &QComboBox::activated, this, GuardedSlot(P, this, &TbodyFatForm::scanTimerChange));
  connect(cbChannels, &QComboBox::activated, this, GuardedSlot(P, this, &TbodyFatForm::cbChannelsChange));
  g->addWidget(rbTime, 0, 0);
  g->addWidget(cbTime, 0, 1);
  g->addWidget(rbAmount, 1, 0);
  g->addWidget(cbAmount, 1, 1);
  g->addWidget(CaptionLabel(box, "Scan Time="), 2, 0);
  g->addWidget(scanTimer, 2, 1);
  g->addWidget(CaptionLabel(box, "channels="), 3, 0);
  g->addWidget(cbChannels, 3, 1);
  return box;
}

QWidget* TbodyFatForm::BuildRegisterBox() {
  auto* box = new QGroupBox("Register Set", this);
  QGridLayout* g = GridBox(box, "GroupBoxRegisterSet");
  auto hexEdit = [this, box](const QString& name) {
    // Two characters at most. The filter both screens keys and runs the exit handlers when focus
    // leaves.
    QLineEdit* e = Edit(name, box, "00", 36);
    e->setMaxLength(2);
    e->setAlignment(Qt::AlignCenter);
    e->installEventFilter(this);
    return e;
  };
  g->addWidget(new QLabel("Addr", box), 0, 0);
  for (int k = 0; k < BodyFatColumns; ++k) {
    edtAddr[k] = hexEdit("edtAddr" + QString::number(k));
    g->addWidget(edtAddr[k], 0, k + 1);
  }
  g->addWidget(Separator(box), 1, 0, 1, BodyFatColumns + 1);
  for (int j = 0; j < BodyFatTableRows; ++j) {
    // Grid rows 0 and 1 hold the addresses and the separator, so table row j sits on grid row j +
    // 2. The caption and edits of rows 1..12 go into rowControls_[j], so hiding a channel also
    // hides its table row; the Calculate row is never hidden.
    QLabel* caption = j == 0 ? new QLabel("Calculate", box) : NamedLabel("lab" + QString::number(j), QString::number(j), box);
    g->addWidget(caption, j + 2, 0);
    if (j > 0) rowControls_[j] << caption;
    for (int k = 0; k < BodyFatColumns; ++k) {
      edtValue[j][k] = hexEdit(ValueEditName(k, j));
      g->addWidget(edtValue[j][k], j + 2, k + 1);
      if (j > 0) rowControls_[j] << edtValue[j][k];
    }
  }
  return box;
}

QWidget* TbodyFatForm::BuildReadBox() {
  auto* box = new QGroupBox("AC Read", this);
  QGridLayout* g = GridBox(box, "GroupBoxACRead");
  for (int row = 0; row < 2; ++row) {
    const QString r = QString::number(row);
    // Readout[0], the calibration, uses grid rows 0 and 1, and Readout[1], the sample, uses rows 3
    // and 4; the separator sits on row 2. Box names end in the row, for example "edtIDATA1".
    const int y = row * 3;
    ReadoutRow& out = Readout[row];
    const std::pair<const char*, const char*> readings[] = {
        {"I=", "edtIDATA"}, {"Q=", "edtQDATA"}, {"Y=", "edtYDATA"}, {"Theta=", "edtTheta"}};
    QLineEdit** boxes[] = {&out.I, &out.Q, &out.Y, &out.Theta};
    int x = 0;
    for (int k = 0; k < 4; ++k) {
      g->addWidget(CaptionLabel(box, readings[k].first), y, x++);
      *boxes[k] = Edit(readings[k].second + r, box, QString(), 100);
      g->addWidget(*boxes[k], y, x++);
    }
    if (row == 0) {
      g->addWidget(CaptionLabel(box, "Gain="), y, x++);
      edtGain = Edit("edtGain", box, "5100", 100);
      edtGain->setReadOnly(true);
      g->addWidget(edtGain, y, x++);
    }
    for (int a = 1; a <= 4; ++a) {
      const QString n = QString::number(a);
      g->addWidget(CaptionLabel(box, "ADC" + n + "="), y + 1, 2 * (a - 1));
      out.Adc[a - 1] = Edit("edtADC" + n + '_' + r, box, "000000", 100);
      g->addWidget(out.Adc[a - 1], y + 1, 2 * (a - 1) + 1);
    }
    if (row == 0) g->addWidget(Separator(box), 2, 0, 1, 10);
  }
  g->setColumnStretch(10, 1);
  return box;
}

QWidget* TbodyFatForm::BuildResultsBox() {
  auto* box = new QGroupBox(this);
  QGridLayout* g = GridBox(box, "GroupBoxResults");
  for (int n = 1; n <= BodyFatMaxChannels; ++n) {
    const QString s = QString::number(n);
    // Channel n lies on grid row n - 1, and its five controls join rowControls_[n] beside table
    // row n's, so ShowChannelRows shows or hides both together.
    edtIMP[n] = Edit("edtIMP_" + s, box, QString(), 100);
    edtDUT[n] = Edit("edtDUT_" + s, box, QString(), 80);
    QWidget* row[] = {NamedLabel("lab_" + s, s + ".", box), NamedLabel("L_Rp" + s, "Impedance(OHM)=", box), edtIMP[n],
                      NamedLabel("labDUT" + s, QString::fromUtf8("DUTΘ="), box), edtDUT[n]};
    for (int c = 0; c < 5; ++c) {
      g->addWidget(row[c], n - 1, c);
      rowControls_[n] << row[c];
    }
  }
  return box;
}

QWidget* TbodyFatForm::BuildCommands() {
  auto* w = new QWidget(this);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  auto button = [w](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, w);
    b->setObjectName(name);
    b->setMinimumWidth(150);
    return b;
  };
  btnCalculate = button("btnCalculate", "Calculate");
  btnImpedanceTest = button("btnImpedanceTest", "Impedance Test");
  // It stays disabled until btnCalculateClick succeeds or an automatic test ends with
  // State().Calibrated set.
  btnImpedanceTest->setEnabled(false);
  connect(btnCalculate, &QPushButton::clicked, this, GuardedSlot(P, this, &TbodyFatForm::btnCalculateClick));
  connect(btnImpedanceTest, &QPushButton::clicked, this, GuardedSlot(P, this, &TbodyFatForm::btnImpedanceTestClick));
  Label13 = NamedLabel("Label13", kNoProgress, w);
  v->addWidget(btnCalculate);
  v->addWidget(btnImpedanceTest);
  v->addWidget(Label13);
  v->addSpacing(16);

  auto* box = new QGroupBox(w);
  box->setObjectName("GroupBoxAutoTest");
  auto* a = new QVBoxLayout(box);
  edtFile = Edit("edtFile", box, QString(), 150);
  // The filter runs the file-pair search on Enter or when focus leaves the edit.
  edtFile->installEventFilter(this);
  labFile = NamedLabel("labFile", "0 Ram Files", box);
  btnAutoTest = button("btnAutoTest", "Auto Test");
  // The button lambda parents to `w`, so this moves the button into the group box.
  btnAutoTest->setParent(box);
  connect(btnAutoTest, &QPushButton::clicked, this, GuardedSlot(P, this, &TbodyFatForm::btnAutoTestClick));
  a->addWidget(edtFile);
  a->addWidget(labFile);
  a->addWidget(NamedLabel("Label2", "Only search 1 to 100 files", box));
  a->addWidget(btnAutoTest);
  v->addWidget(box);
  return w;
}

BodyFatState& TbodyFatForm::State() const { return P.G.Impedance.BodyFat; }

// An empty AppDir falls back to the executable's folder.
QString TbodyFatForm::ProgramDir() const { return P.G.AppDir.isEmpty() ? P.ExeDir : P.G.AppDir; }

// The context holds a reference to `host`, which lives on the caller's stack, so it must not
// outlive that host.
BodyFatContext TbodyFatForm::Context(BodyFatRunHost& host) {
  return BodyFatContext{*P.Mx_UP, State(), P.clock(), ProgramDir(), host};
}

// ---- the runs' host -----------------------------------------------------------------

class TbodyFatForm::RunHost : public BodyFatRunHost {
public:
  explicit RunHost(TbodyFatForm& f) : f_(f) {}
  // Each getter reads the widget at the moment of the call, so the run sees edits and generator
  // writes made while it pumps messages.
  QString RrefText() const override { return f_.edtRref->text(); }
  QString FrequencyText() const override { return f_.edtFreq->text(); }
  std::array<QString, 4> AdcTexts(int row) const override {
    const ReadoutRow& r = f_.Readout[row];
    return {r.Adc[0]->text(), r.Adc[1]->text(), r.Adc[2]->text(), r.Adc[3]->text()};
  }
  void ShowCalibration(const BodyFatCalibrationTexts& t) override {
    ShowReadouts(f_.Readout[0], t.I, t.Q, t.Y, t.Theta);
    f_.edtGain->setText(t.Gain);
  }
  void ShowSample(int channel, const BodyFatSampleTexts& t) override {
    ShowReadouts(f_.Readout[1], t.I, t.Q, t.Y, t.Theta);
    // A channel outside 1..12 still shows the sample read-outs but touches no result row.
    if (channel < 1 || channel > BodyFatMaxChannels) return;
    f_.edtIMP[channel]->setText(t.Impedance);
    f_.edtDUT[channel]->setText(t.DutPhase);
  }
  void ShowProgress(const QString& text) override { f_.Label13->setText(text); }
  // Readout[0] and the gain are left as they are: a run reads them as its calibration.
  void ClearResults() override {
    ShowReadouts(f_.Readout[1], {}, {}, {}, {});
    for (int n = 1; n <= BodyFatMaxChannels; ++n) {
      f_.edtIMP[n]->clear();
      f_.edtDUT[n]->clear();
    }
    f_.Label13->setText(kNoProgress);
  }
  void ProcessMessages() override { QCoreApplication::processEvents(); }

private:
  static void ShowReadouts(const ReadoutRow& r, const QString& i, const QString& q, const QString& y,
                           const QString& theta) {
    r.I->setText(i);
    r.Q->setText(q);
    r.Y->setText(y);
    r.Theta->setText(theta);
  }
  TbodyFatForm& f_;
};

BodyFatTable TbodyFatForm::TableFromControls() const {
  BodyFatTable t;
  // Through AddressText and ValueText, so a kept file line goes back whole rather than as the edit
  // shows it.
  for (int k = 0; k < BodyFatColumns; ++k) t.Addr[k] = AddressText(k);
  for (int j = 0; j < BodyFatTableRows; ++j)
    for (int k = 0; k < BodyFatColumns; ++k) t.Values[j][k] = ValueText(j, k);
  return t;
}

// Example: the file said "0C8", so kept_ holds "0C8", the edit shows "C8" and ColumnAddr is C8h.
// While the edit still says "C8", TableHex gives C8h, equal to ColumnAddr, so "0C8" is returned;
// typing "C9" returns "C9". For a kept "123" the edit is empty, names nothing, and "123" is
// returned.
QString TbodyFatForm::AddressText(int k) const {
  const QString t = edtAddr[k]->text();
  const bool names = IsTableAddress(t);
  // A kept line stands for its column while the edit names no other address.
  if (!kept_.Addr[k].isEmpty() && !(names && TableHex(t) != State().ColumnAddr[k])) return kept_.Addr[k];
  // An address emptied, or holding a text that names none, stands for the column's.
  return names ? t : AddressInUse(k);
}

// A kept "1A5" shows as an empty edit, so it is returned while the edit stays empty; a kept "0C8"
// is returned while the edit says "C8". Anything else typed is returned as typed.
QString TbodyFatForm::ValueText(int j, int k) const {
  const QString t = edtValue[j][k]->text();
  const QString& kept = kept_.Values[j][k];
  // A kept line stands for its value while the edit shows what the start gave it.
  return !kept.isEmpty() && t == ShownEntry(kept) ? kept : t;
}

BodyFatRunInputs TbodyFatForm::RunInputs() const {
  BodyFatRunInputs in;
  in.Table = TableFromControls();
  in.Limits = BodyFatLimitsFrom(!rbAmount->isChecked(), cbTime->currentIndex(), cbAmount->currentIndex(),
                                cbChannels->currentIndex());
  const ReadoutRow& cal = Readout[0];
  // In the order BodyFatRunInputs::Calibration expects: ADC1 .. ADC4, then I, Q, Y, Theta.
  in.Calibration = {cal.Adc[0]->text(), cal.Adc[1]->text(), cal.Adc[2]->text(), cal.Adc[3]->text(),
                    cal.I->text(),      cal.Q->text(),      cal.Y->text(),      cal.Theta->text()};
  in.GainText = edtGain->text();
  return in;
}

// ---- settings -----------------------------------------------------------------------

void TbodyFatForm::FormCreate() {
  BodyFatState& s = State();
  // Read from the executable's folder; FormClose also points AppDir there before saving.
  const QString path = P.ExeDir + BodyFatSettingsFile;
  if (QFile::exists(path)) {
    // A malformed number, or a line the file ends before, keeps what its control
    // holds and the other lines are read; the user learns which, in one message with
    // the table entries the edits cannot show. A file that cannot be read is not
    // replaced by the defaults.
    QStringList errors;
    // Starting from the controls means any field the reader leaves alone keeps what its control
    // shows.
    BodyFatSettings st = SettingsFromControls();
    try {
      const SettingsFileFaults faults = ReadBodyFatSettings(path, st);
      if (!faults.Clean()) errors << SettingsFileMessage(BodyFatSettingsFile, faults);
    } catch (const MxError& e) {
      // A file that cannot be read is not overwritten at close.
      keepSettings_ = true;
      errors << e.Text() + "\n" + KeptUnreadText(BodyFatSettingsFile);
    }
    ApplySettings(st);
    const QString unshown = UnshownEntriesMessage(kept_);
    if (!unshown.isEmpty()) errors << unshown;
    if (!errors.isEmpty()) Warning(errors.join('\n'), QCoreApplication::applicationName());
  }
  // ScanInterval is taken from the selector as loaded; an index outside the list keeps the
  // interval already set.
  s.ScanInterval = ScanIntervalOf(scanTimer->currentIndex(), s.ScanInterval);
  s.TestIdle = true;
  s.AutoIdle = true;
  s.PairCount = 0;
  s.AutoMode = false;
}

void TbodyFatForm::FormClose() {
  // Hiding the window leaves a run going (it can be shown again and stopped); at the
  // program's exit the runs end after their current sample.
  if (P.Closing()) {
    BodyFatState& s = State();
    s.TestIdle = true;
    s.AutoIdle = true;
  }
  // The save below goes to the executable's folder, the folder FormCreate read from.
  P.G.AppDir = P.ExeDir;
  if (keepSettings_) return;
  try {
    SaveBodyFatSettings();
  } catch (const MxError& e) {
    // The old file stays; closing goes on.
    Warning(e.Text(), QCoreApplication::applicationName());
  }
}

void TbodyFatForm::SaveBodyFatSettings() {
  WriteTextLines(P.G.AppDir + BodyFatSettingsFile, BodyFatSettingsLines(SettingsFromControls()));
}

BodyFatSettings TbodyFatForm::SettingsFromControls() const {
  BodyFatSettings s;
  // Mode is 0 or 1 only; a file's other Mode value is not written back.
  s.Mode = rbTime->isChecked() ? 0 : 1;
  s.TimeIndex = cbTime->currentIndex();
  s.AmountIndex = cbAmount->currentIndex();
  s.ScanIndex = scanTimer->currentIndex();
  s.ChannelsIndex = cbChannels->currentIndex();
  s.Table = TableFromControls();
  return s;
}

void TbodyFatForm::ApplySettings(const BodyFatSettings& st) {
  // A Mode other than 0 or 1 leaves the radio buttons as they were.
  if (st.Mode == 0) rbTime->setChecked(true);
  if (st.Mode == 1) rbAmount->setChecked(true);
  // An index outside a list leaves its selector without a selection.
  cbTime->setCurrentIndex(st.TimeIndex);
  cbAmount->setCurrentIndex(st.AmountIndex);
  scanTimer->setCurrentIndex(st.ScanIndex);
  cbChannels->setCurrentIndex(st.ChannelsIndex);
  // setCurrentIndex emits no activated, so ChannelIndex and the visible rows are set here rather
  // than by cbChannelsChange.
  State().ChannelIndex = cbChannels->currentIndex();
  ShowChannelRows(1, State().ChannelIndex + 1, true);
  // An entry the edits cannot show is kept whole: the column's address or the value is
  // what its line says, and the close writes the line back until the entry changes.
  kept_ = UnshownEntries(st.Table);
  for (int k = 0; k < BodyFatColumns; ++k) {
    const QString& a = st.Table.Addr[k];
    if (kept_.Addr[k].isEmpty()) {
      // An entry the edit can show as written sets both the column's address and its edit.
      State().ColumnAddr[k] = TableHex(a);
      edtAddr[k]->setText(a);
    } else {
      const QString shown = ShownEntry(a);
      // A kept address that names a byte ("0C8") is used as that byte and shows as "C8"; one above
      // FFh or no number ("123", "ZZ") leaves the column on NoRegister with an empty edit.
      State().ColumnAddr[k] = shown.isEmpty() ? NoRegister : TableHex(a);
      edtAddr[k]->setText(shown);
    }
  }
  for (int j = 0; j < BodyFatTableRows; ++j)
    for (int k = 0; k < BodyFatColumns; ++k) {
      const QString& kept = kept_.Values[j][k];
      edtValue[j][k]->setText(kept.isEmpty() ? st.Table.Values[j][k] : ShownEntry(kept));
    }
}

// ---- input --------------------------------------------------------------------------

bool TbodyFatForm::eventFilter(QObject* watched, QEvent* event) {
  return GuardedEvent(P, [&] { return FilterEvent(watched, event); });
}

bool TbodyFatForm::FilterEvent(QObject* watched, QEvent* event) {
  // The label only mirrors the button's click and returns false so the label still gets the event.
  // During the automatic test it is disabled by the lock, so it gets no clicks then.
  if (watched == labRref) {
    // The label acts as the button does, and only while the button can be used: no
    // run before a calibration has given its gain.
    if (event->type() == QEvent::MouseButtonRelease && btnImpedanceTest->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      btnImpedanceTestClick();
    return false;
  }
  if (watched == edtFile) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) edtFileExit();
    } else if (LeavesEdit(event)) {
      edtFileExit();
    }
    return false;
  }
  // Apart from the label and edtFile, this filter is installed only on the table's edits.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return false;
  // True drops the key before the edit sees it.
  if (event->type() == QEvent::KeyPress) return DropsTableKey(static_cast<QKeyEvent*>(event));
  if (LeavesEdit(event)) {
    // Every edit is compared; exactly one of the address or value edits matches the watched one.
    for (int k = 0; k < BodyFatColumns; ++k)
      if (edit == edtAddr[k]) edtAddrExit(k);
    for (int j = 0; j < BodyFatTableRows; ++j)
      for (int k = 0; k < BodyFatColumns; ++k)
        if (edit == edtValue[j][k]) edtDataExit(j, k);
  }
  return false;
}

void TbodyFatForm::edtAddrExit(int k) {
  const QString t = edtAddr[k]->text();
  // An address emptied, or holding a text that names none (pasted), changes nothing:
  // the column keeps its address and the edit shows it again.
  if (!IsTableAddress(t)) {
    edtAddr[k]->setText(AddressInUse(k));
    return;
  }
  const int address = TableHex(t);
  // Retyping the same byte ("C8" for a kept "0C8") keeps the line, so the close still writes
  // "0C8".
  if (address != State().ColumnAddr[k]) kept_.Addr[k].clear();  // the kept line no longer says it
  State().ColumnAddr[k] = address;
}

void TbodyFatForm::edtDataExit(int j, int k) {
  // An empty value becomes "00", unless it is a kept line's that names no byte.
  if (edtValue[j][k]->text().isEmpty() && ValueText(j, k).isEmpty()) edtValue[j][k]->setText("00");
}

QString TbodyFatForm::AddressInUse(int k) const {
  const int a = State().ColumnAddr[k];
  // Any address outside 0..FFh gives an empty text, so the edit shows nothing for it.
  return a >= 0 && a <= 0xFF ? IntToHexW(static_cast<uint16_t>(a), 2) : QString();
}

void TbodyFatForm::edtFileExit() {
  BodyFatState& s = State();
  // The search runs on each Enter or focus exit; PairCount is what the automatic test later uses.
  SearchFilePairs(s, ProgramDir(), edtFile->text());
  labFile->setText(QString::number(s.PairCount) + " Ram Files");
}

void TbodyFatForm::scanTimerChange() {
  // An index of -1 keeps the current interval.
  State().ScanInterval = ScanIntervalOf(scanTimer->currentIndex(), State().ScanInterval);
}

void TbodyFatForm::cbChannelsChange() {
  BodyFatState& s = State();
  const int old = s.ChannelIndex;
  const int now = cbChannels->currentIndex();
  // Example: going from index 2 to 5 shows rows 3..6, where row 3 was already shown; going from 5
  // to 1 hides rows 3..6, so rows 1 and 2 stay.
  if (now >= old)
    ShowChannelRows(old + 1, now + 1, true);
  else
    ShowChannelRows(now + 2, old + 1, false);
  s.ChannelIndex = now;
}

void TbodyFatForm::ShowChannelRows(int from, int to, bool visible) {
  // The range is clamped to 1..12, so calls such as (1, 0) do nothing.
  for (int n = std::max(from, 1); n <= std::min(to, BodyFatMaxChannels); ++n)
    for (QWidget* w : rowControls_[n]) {
      KeepPlace(w);
      w->setVisible(visible);
    }
}

void TbodyFatForm::SetFrequencyText(const QString& text) { edtFreq->setText(text); }

// ---- runs ---------------------------------------------------------------------------

void TbodyFatForm::btnCalculateClick() {
  // Returns an empty hold when another board job runs, and no calibration starts.
  const JobGate::Hold job = P.StartBoardJob(this, "Body fat " + btnCalculate->text());
  if (!job) return;
  bool calibrated = false;
  // Taken before the calibration, so a change afterwards shows that a hand write, not a failure,
  // left it unmade.
  const uint64_t handWrites = P.Mx_UP->HandWrites();
  {
    // The inner block ends the refresh and the host before any message box opens.
    const ScopeExit refresh = RefreshChainOnExit(*P.Mx_UP);
    RunHost host(*this);
    calibrated = Calibrate(Context(host), TableFromControls()).has_value();
  }
  if (!calibrated) {
    // A calibration a register written by hand left unmade says so; else it failed.
    if (P.Mx_UP->HandWrites() != handWrites)
      Warning(HandWriteNotice({"the calibration"}), kWarningCaption);
    else
      Warning(kReadError, kWarningCaption);
    return;
  }
  // Only a successful calibration enables the button; a failed one leaves it as it was.
  btnImpedanceTest->setEnabled(true);
}

std::vector<QWidget*> TbodyFatForm::WithTable(std::initializer_list<QWidget*> controls) const {
  std::vector<QWidget*> all(controls);
  // Adds all 6 address edits and 78 value edits, so no table entry can change during a run.
  all.insert(all.end(), std::begin(edtAddr), std::end(edtAddr));
  for (const auto& row : edtValue) all.insert(all.end(), std::begin(row), std::end(row));
  return all;
}

void TbodyFatForm::btnImpedanceTestClick() {
  BodyFatState& s = State();
  if (!s.TestIdle) {
    s.TestIdle = true;  // the run ends after its current sample
    return;
  }
  // No impedance run inside the automatic test or another job.
  const JobGate::Hold job = P.StartBoardJob(this, btnImpedanceTest->text(), [&s] { s.TestIdle = true; });
  if (!job) return;
  BodyFatOutcome out;
  {
    // The windows show the shadow the run left once the window is unlocked.
    const ScopeExit refresh = RefreshChainOnExit(*P.Mx_UP);
    // btnImpedanceTest and labRref stay enabled: they are how the user stops the run.
    RunLock lock(WithTable({rbTime, cbTime, rbAmount, cbAmount, scanTimer, cbChannels, btnCalculate, btnAutoTest}));
    s.TestIdle = false;
    // Declared after the lock, so it is destroyed first: the flag goes back to idle, even on an
    // exception, before the controls are enabled again.
    ScopeExit idle([&s] { s.TestIdle = true; });
    RunHost host(*this);
    out = RunImpedanceTest(Context(host), RunInputs());
  }
  // The outcome is reported after the scope, with the controls enabled and the windows refreshed.
  if (out.End == BodyFatEnd::ConversionFailed) Warning(kReadError, kWarningCaption);
  if (out.End == BodyFatEnd::Stopped) StoppedNotice("Impedance Test");
  TellNoFigures(out);
}

void TbodyFatForm::btnAutoTestClick() {
  BodyFatState& s = State();
  if (!s.AutoIdle) {
    s.AutoIdle = true;  // the test ends after its current sample
    return;
  }
  const JobGate::Hold job = P.StartBoardJob(this, btnAutoTest->text(), [&s] { s.AutoIdle = true; });
  if (!job) return;
  BodyFatOutcome out;
  {
    const ScopeExit refresh = RefreshChainOnExit(*P.Mx_UP);
    // The label "Rref(OHM)=" too: an impedance run must not start inside the test.
    RunLock lock(WithTable({rbTime, cbTime, rbAmount, cbAmount, scanTimer, cbChannels, btnCalculate, btnImpedanceTest,
                            edtFile, labRref}));
    s.AutoIdle = false;
    // AutoMode is read by Calibrate, which skips columns whose address text names 0Eh while it is
    // set.
    s.AutoMode = true;
    ScopeExit idle([&s] {
      s.AutoIdle = true;
      s.AutoMode = false;
    });
    RunHost host(*this);
    out = RunAutoTest(Context(host), RunInputs());
  }
  // An impedance run needs a calibration: a test that never made one does not offer it.
  btnImpedanceTest->setEnabled(s.Calibrated);
  switch (out.End) {
    case BodyFatEnd::NoPairs: Warning("Error,Ram file 0", kAutoTestWarningCaption); break;
    case BodyFatEnd::ConversionFailed: Warning(kReadError, kWarningCaption); break;
    case BodyFatEnd::FileMissing: Warning("Error," + out.MissingFile + " not found", kWarningCaption); break;
    case BodyFatEnd::Stopped: StoppedNotice("Auto Test"); break;
    case BodyFatEnd::Finished: break;
  }
  TellNoFigures(out);
}

void TbodyFatForm::TellNoFigures(const BodyFatOutcome& out) {
  // At the program's exit no box is shown.
  if (!out.NoFigures.isEmpty() && !P.Closing()) Warning(HandWriteNotice(out.NoFigures), kWarningCaption);
}

void TbodyFatForm::StoppedNotice(const QString& job) {
  // At the program's exit the stop is the user's own close: no box holds it up.
  if (!P.Closing()) Warning(job + kStoppedText, kWarningCaption);
}

void TbodyFatForm::Warning(const QString& text, const QString& caption) {
  // A modal box with only OK, which the caller waits on.
  P.dialogs().MessageBox(this, text, caption, MB_OK);
}
