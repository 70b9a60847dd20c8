#pragma once
// A program on a folder of its own with the simulated bench, and the set-ups the jobs
// of the one-job tests need. Several exist in one test, each as fresh as the first.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/program.h"
#include "app/support/program_fixture.h"
#include "app/support/temperature_modes.h"
#include "common/text_encoding.h"
#include "impedance/iq_test_window.h"
#include "instruments/temperature_measure.h"
#include "instruments/temperature_test.h"
#include "link/mx_up.h"
#include "shell/main_panel.h"
#include "shell/setup_dialog.h"
#include "sim/sim_platform.h"

// A program on a folder of its own with the simulated bench as `make run` has it (the
// shipped data and the body-fat examples), started and, unless told not to, connected.
struct Session {
  explicit Session(bool connect = true) {
    CopyShippedData(dir.path());
    for (const char* f : {"bodyFatFormSet.txt", "BF1.ram", "BF1.reg", "BF2.ram", "BF2.reg"})
      QFile::copy(QDir(MX_EXAMPLES_DIR).filePath(f), Path(f));
    prog = std::make_unique<Program>(dir.path(), sim.platform);
    prog->Start();
    if (connect) Menu("USBScan");
  }

  QString Path(const QString& name) const { return dir.filePath(name); }
  void Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? DecodeBig5(f.readAll()) : QString();
  }
  // The files of the folder (or of a folder in it) whose names match, each as its
  // name and its text.
  QStringList Files(const QString& pattern, const QString& folder = ".") const {
    QStringList out;
    for (const QString& n : QDir(Path(folder)).entryList({pattern}, QDir::Files, QDir::Name))
      out << n << Read(folder + "/" + n);
    return out;
  }

  void Menu(const QString& name) const { prog->MainPanel->MenuItem(name)->trigger(); }
  template <typename T>
  T* Find(QObject* owner, const QString& name) const {
    T* w = owner->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << "no control " << name.toStdString();
    return w;
  }
  QPushButton* Button(QObject* owner, const QString& name) const { return Find<QPushButton>(owner, name); }
  QString Text(QObject* owner, const QString& name) const { return Find<QLineEdit>(owner, name)->text(); }
  static void Choose(QComboBox* c, int index) {
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  // A left click on a control that acts on the button's release.
  static void Release(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  // The texts of the message boxes shown, and of the notices (a refused job's).
  QStringList Messages() const { return Texts(sim.dialogs.messages); }
  QStringList Notices() const { return Texts(sim.dialogs.notices); }
  void ClearShown() {
    sim.dialogs.messages.clear();
    sim.dialogs.notices.clear();
  }
  static QStringList Texts(const QList<ScriptedDialogs::Shown>& shown) {
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
  }
  std::vector<Bytes> Sent() const { return sim.board.Sent(); }
  std::vector<uint8_t> Shadow() const {
    const auto& s = prog->G.Channels[0].RegShadow;
    return std::vector<uint8_t>(std::begin(s), std::end(s));
  }

  QTemporaryDir dir;
  SimPlatform sim;
  std::unique_ptr<Program> prog;
  uint64_t mark = 0;  // a count the running job takes its moment from
};

// The I/Q test calibrated in `mode` after Read Chip, as the README asks.
inline void IqCalibrated(Session& s, const char* mode) {
  s.Menu("Menu_ReadChip");
  s.Find<QRadioButton>(s.prog->IQForm, mode)->setChecked(true);
  s.prog->IQForm->Pcalculate->click();
}

// Every bench instrument selected in Setup, and the temperature test set for one mode
// of the user's own on AI1 (gain x1, AI1 against VSS, the calibrator at 100 mV), the
// ADC alone measured, one step of 25 degrees without soak.
inline void TemperatureOnAi1(Session& s) {
  TOption* o = s.prog->Option;
  using I = SimInstrumentSet;
  auto select = [&](QComboBox* TOption::*com, QPushButton* TOption::*button, int meter, int port) {
    if (meter >= 0) Session::Choose(o->BryMemChannel, meter);
    if (port != 1) Session::Choose(o->*com, port - 1);
    (o->*button)->click();
  };
  select(&TOption::ChamberCOM, &TOption::ChamberSelect, -1, I::ChamberCom);
  select(&TOption::FlukeCOM, &TOption::FlukeSelect, -1, I::CalibratorCom);
  select(&TOption::PowerCOM, &TOption::PowerSelect, -1, I::PowerCom);
  select(&TOption::BryMemCom, &TOption::BryMemButtom, 0, I::VoltmeterCom);
  select(&TOption::BryMemCom, &TOption::BryMemButtom, 1, I::ThermometerCom);
  TTMP* t = s.prog->TMP;
  t->ETempCount->setText("1");
  t->ETMPBG->setText("25");
  t->ETMPScale->setText("10");
  t->TMPCNTSET->click();
  t->Edit2->setText("0");
  SetOneModeOnAi1(t, s.prog->FLUKE);
  s.prog->FLUKE->FlukeGd->SetCells(2, 1, "OUT 100 mV ,0 Hz");
  Session::Choose(t->CADCBRY, MeasureAdc);
}

// A register file that stops the generator and sets the ADC's gain and input to 0.
inline const QByteArray kRegisterFile = "00DH 000H\r\n010H 000H\r\n013H 000H\r\n";
