// One job at a time across the program, on real Programs with the simulated bench. Each
// case runs a job twice, each time on a fresh program set up alike: once alone, once
// with another job's control clicked from inside its message handling, as a user's
// click arrives. The second job is refused with the program's notice naming the running
// one and sends nothing: the packets, the register shadow and the running job's rows,
// figures and files are those of the run alone. Once the running job has ended, the same
// click starts the second job as usual.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QTimer>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "adc_analysis/analysis_window.h"
#include "adc_analysis/switch_channel_test.h"
#include "block_panels/wave_generator.h"
#include "impedance/bodyfat_test_window.h"
#include "instruments/power_grid.h"
#include "app/support/generator_pick.h"
#include "session.h"
#include "shell/memory_view.h"

namespace {

// ---- the running jobs -----------------------------------------------------------------

struct Running {
  const char* name;
  QString refusal;  // what a refused click is told
  std::function<void(Session&)> prepare;
  std::function<void(Session&)> run;  // returns when the job has ended
  // The moment within the job at which the other control is clicked.
  std::function<bool(Session&)> when;
  // The job's rows, figures and files.
  std::function<QStringList(Session&)> results;
};

// "Catch ADC" of 64 samples; the click comes after 20 samples.
Running CatchAdc() {
  return {"Catch ADC", "Catch ADC is running: stop it first",
          [](Session& s) { Session::Choose(s.prog->AnxADC->NPointIndex, 1); },
          [](Session& s) { s.prog->AnxADC->CatchADC->click(); },
          [](Session& s) { return s.prog->G.SampleCount >= 20; },
          [](Session& s) {
            TAnxADC* w = s.prog->AnxADC;
            QStringList r{QString::number(s.prog->G.SampleCount), s.prog->MainPanel->StatusBar1->Text(2)};
            for (QLineEdit* e : {w->TXENOB, w->TXNFREE, w->TXOffset, w->TXVPP, w->TXNrms}) r << e->text();
            return r + w->GridTexts(s.prog->G.SampleCount);
          }};
}

// A 100-row I/Q AC "CAP TEST"; the click comes at row 20.
Running CapTest() {
  return {"CAP TEST", "CAP TEST is running: stop it first",
          [](Session& s) {
            IqCalibrated(s, "rbACMode");
            TIQForm* w = s.prog->IQForm;
            w->rbACAmount->setChecked(true);
            Session::Choose(w->scanCAPTimer, 0);
          },
          [](Session& s) {
            s.mark = s.sim.board.iqConversions;
            s.prog->IQForm->PCAPTEST->click();
          },
          [](Session& s) { return s.sim.board.iqConversions >= s.mark + 20; },
          [](Session& s) {
            TIQForm* w = s.prog->IQForm;
            QStringList r{w->Label13->text()};
            for (QLineEdit* e : {w->T_RsDATA, w->T_CsDATA, w->T_RpDATA, w->T_CpDATA, w->T_Zm}) r << e->text();
            return r + s.Files("*.CSV", "log");
          }};
}

// The temperature test's "T-Test" of AI1 at 100 mV, gain x1; the click comes during the
// mode's capture.
Running TTest() {
  return {"T-Test", "T-Test is running: stop it first", TemperatureOnAi1,
          [](Session& s) { s.prog->TMP->TTest->click(); }, [](Session& s) { return s.sim.board.streaming; },
          [](Session& s) { return s.Files("MxTEMP*.CSV") << s.prog->TMP->TMPData->Cells(1, 1); }};
}

// The body-fat "Impedance Test" of the example table after a calibration; the click
// comes at the fifth sample of channel 1.
Running ImpedanceTest() {
  return {"Impedance Test", "Impedance Test is running: stop it first",
          [](Session& s) { s.prog->bodyFatForm->findChild<QPushButton*>("btnCalculate")->click(); },
          [](Session& s) {
            s.mark = s.sim.board.iqConversions;
            s.Button(s.prog->bodyFatForm, "btnImpedanceTest")->click();
          },
          [](Session& s) { return s.sim.board.iqConversions >= s.mark + 5; },
          [](Session& s) {
            QStringList r = s.Files("ACReg*.CSV");
            for (int c = 1; c <= 6; ++c) r << s.Text(s.prog->bodyFatForm, "edtIMP_" + QString::number(c));
            return r;
          }};
}

// The I/Q test's DC "Calculate", which has no Stop; the click comes during its stream
// averages.
Running DcCalculate() {
  return {"I/Q DC Calculate", "I/Q Test Calculate is running: wait for it to end",
          [](Session& s) {
            s.Menu("Menu_ReadChip");
            s.prog->IQForm->rbDCMode->setChecked(true);
          },
          [](Session& s) { s.prog->IQForm->Pcalculate->click(); }, [](Session& s) { return s.sim.board.streaming; },
          [](Session& s) {
            QStringList r;
            for (const char* e : {"edtDCResd", "edtADC1", "edtDCGain"}) r << s.Text(s.prog->IQForm, e);
            return r;
          }};
}

// ---- the second jobs ------------------------------------------------------------------

struct Second {
  const char* name;
  std::function<void(Session&)> prepare;  // before the running job starts
  std::function<void(Session&)> click;
  // The job has run (or, for a job that runs until the next click, is running); by
  // default, that it sent packets.
  std::function<bool(Session&)> started = {};
  // Ends a job that runs until the next click.
  std::function<void(Session&)> finish = {};
  // Packets of a part of the click that is no job and goes on while a job runs.
  std::function<bool(const Bytes&)> notOfTheJob = {};
};

QPushButton* Iq(Session& s, const char* name) { return s.Button(s.prog->IQForm, name); }
QPushButton* Analysis(Session& s, const char* name) { return s.Button(s.prog->AnxADC, name); }

Second LoadReg() {
  return {"Load REG", [](Session& s) { s.Write("set.reg", kRegisterFile); },
          [](Session& s) {
            s.sim.dialogs.openAnswers = {s.Path("set.reg")};
            s.Menu("LoadREG");
          }};
}

Second ClickOf(const char* name, std::function<QPushButton*(Session&)> button,
               std::function<void(Session&)> prepare = {}) {
  return {name, std::move(prepare), [button](Session& s) { button(s)->click(); }};
}

// A job that runs until the next click on its button, and shows it is running.
Second Toggle(const char* name, std::function<QAbstractButton*(Session&)> button,
              std::function<bool(Session&)> running, std::function<void(Session&)> prepare = {}) {
  auto click = [button](Session& s) { button(s)->click(); };
  return {name, std::move(prepare), click, std::move(running), click};
}

Second MenuItem(const char* name, const char* item, std::function<void(Session&)> prepare = {},
                std::function<bool(Session&)> started = {}) {
  return {name, std::move(prepare), [item](Session& s) { s.Menu(item); }, std::move(started)};
}

// A step-table download: the grid's first row emptied before, filled by the download.
Second Download(const char* name, const char* item, TStepGrid* (*grid)(Session&)) {
  return MenuItem(
      name, item, [grid](Session& s) { grid(s)->SetCells(1, 1, ""); },
      [grid](Session& s) { return !grid(s)->Cells(1, 1).isEmpty(); });
}

// A click whose connect to the board (its firmware commands) is no job.
Second WithConnect(Second second) {
  second.notOfTheJob = [](const Bytes& p) { return !p.empty() && p[0] == 0xF9; };
  return second;
}

struct Case {
  Running running;
  Second second;
};

std::vector<Case> Cases() {
  const Running catchAdc = CatchAdc(), capTest = CapTest();
  auto wave = [](Session& s) { return s.prog->WaveGenForm; };
  auto trimOffered = [](Session& s) { s.Menu("WaveGen"); };  // the firmware name offers the trim
  return {
      // The examples.
      {TTest(), LoadReg()},
      // The body-fat calibration leaves the generator at its own frequency: the user sets
      // it back to 1 kHz before the I/Q test.
      {capTest, ClickOf("Impedance Test", [](Session& s) { return s.Button(s.prog->bodyFatForm, "btnImpedanceTest"); },
                        [](Session& s) {
                          s.Button(s.prog->bodyFatForm, "btnCalculate")->click();
                          GeneratorAt1kHz(*s.prog);
                        })},
      {catchAdc, ClickOf("I/Q DC CAP TEST", [](Session& s) { return s.prog->IQForm->PCAPTEST; },
                         [](Session& s) { IqCalibrated(s, "rbDCMode"); })},
      {catchAdc, ClickOf("I/Q DC Calculate", [](Session& s) { return s.prog->IQForm->Pcalculate; },
                         [](Session& s) { s.prog->IQForm->rbDCMode->setChecked(true); })},
      {ImpedanceTest(), LoadReg()},
      // The analysis window's captures and tools, the switched channel test.
      {capTest, ClickOf("Catch ADC", [](Session& s) { return s.prog->AnxADC->CatchADC; })},
      {DcCalculate(), ClickOf("Catch ADC", [](Session& s) { return s.prog->AnxADC->CatchADC; })},
      {capTest, ClickOf("Ca. Temp", [](Session& s) { return Analysis(s, "BFlashRD"); })},
      {capTest, ClickOf("ADC-Temp", [](Session& s) { return Analysis(s, "BADC"); })},
      {capTest, Toggle("Int.  ADC", [](Session& s) { return Analysis(s, "PreViewADC"); },
                       [](Session& s) { return s.prog->AnxADC->Timer1->isActive(); })},
      {capTest, Toggle("Ext. ADC", [](Session& s) { return Analysis(s, "ExtADC"); },
                       [](Session& s) { return s.prog->AnxADC->Timer1->isActive(); })},
      {capTest, MenuItem("Restore ADC", "RestoreADC")},
      {capTest, ClickOf("Switch Test Begin", [](Session& s) { return s.prog->WeightCAL->TestBegin; })},
      {capTest, ClickOf("Switch Test Send", [](Session& s) { return s.prog->WeightCAL->SendTO40Q26; })},
      {capTest, {"Switch Test Review",
                 [](Session& s) {
                   s.prog->WeightCAL->SwitCh[0]->setChecked(true);
                   s.prog->WeightCAL->SwitChClick(0);
                 },
                 [](Session& s) { Session::Release(s.prog->WeightCAL->PReview[0]); }}},
      // The I/Q window's diagnostics.
      {catchAdc, ClickOf("OneShot", [](Session& s) { return Iq(s, "PIQTEST0"); })},
      {catchAdc, ClickOf("Sequence", [](Session& s) { return Iq(s, "PIQTEST1"); })},
      {catchAdc, ClickOf("Measure", [](Session& s) { return Iq(s, "PIQTEST2"); })},
      {catchAdc, ClickOf("ADC1", [](Session& s) { return Iq(s, "PADC1"); })},
      {catchAdc, ClickOf("ADC", [](Session& s) { return Iq(s, "PADC"); })},
      {catchAdc, Toggle("Loop Test", [](Session& s) { return Iq(s, "LoopTest"); },
                        [](Session& s) { return s.prog->IQForm->Timer2->isActive(); })},
      // The body-fat test.
      {catchAdc, ClickOf("Body fat Calculate", [](Session& s) { return s.Button(s.prog->bodyFatForm, "btnCalculate"); })},
      {catchAdc, {"Rref(OHM)=", [](Session& s) { s.Button(s.prog->bodyFatForm, "btnCalculate")->click(); },
                  [](Session& s) { Session::Release(s.Find<QLabel>(s.prog->bodyFatForm, "labRref")); }}},
      {catchAdc, ClickOf("Auto Test", [](Session& s) { return s.Button(s.prog->bodyFatForm, "btnAutoTest"); },
                         [](Session& s) {
                           QLineEdit* prefix = s.Find<QLineEdit>(s.prog->bodyFatForm, "edtFile");
                           prefix->setText("BF");
                           QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                           QCoreApplication::sendEvent(prefix, &leave);
                         })},
      // The temperature test.
      {catchAdc, ClickOf("T-Begin", [](Session& s) { return s.prog->TMP->TBg; }, TemperatureOnAi1)},
      {catchAdc, ClickOf("T-Test", [](Session& s) { return s.prog->TMP->TTest; }, TemperatureOnAi1)},
      // The waveform generator and the wave viewer.
      {catchAdc, ClickOf("Generator", [wave](Session& s) { return wave(s)->Button1; })},
      {catchAdc, ClickOf("Vod Correction", [wave](Session& s) { return wave(s)->VodCorrection; }, trimOffered)},
      {catchAdc, Toggle("Scan", [wave](Session& s) { return wave(s)->btnScan; },
                        [wave](Session& s) { return wave(s)->btnScan->text() == "Stop"; }, trimOffered)},
      {catchAdc, {"Load RAM",
                  [](Session& s) {
                    s.sim.dialogs.saveAnswers = {s.Path("wave.ram")};
                    s.Menu("SaveTable");
                  },
                  [](Session& s) {
                    s.sim.dialogs.openAnswers = {s.Path("wave.ram")};
                    s.Menu("LoadRAM");
                  }}},
      // The main window's other loads and the memory view's.
      {catchAdc, Download("Download Reg", "DownloadReg1", [](Session& s) { return s.prog->TMP->RegChg; })},
      {catchAdc, Download("DownLoad Fluke", "DownLoadFluke1", [](Session& s) { return s.prog->FLUKE->FlukeGd; })},
      {catchAdc, Download("Download Power", "DownloadPower1", [](Session& s) { return s.prog->FPower->PowerGd; })},
      {catchAdc, {"Load RAM Data",
                  [](Session& s) {
                    // The file holds the shadow as it was; then the shadow's byte 90h changes.
                    s.sim.dialogs.saveAnswers = {s.Path("memory.ram")};
                    s.prog->Mx_RAM->findChild<QAction*>("SaveRam")->trigger();
                    s.prog->Mx_UP->SetRegShadow(0x90, s.prog->Mx_UP->GetReg(0x90, 0) ^ 0xFF, 0);
                    s.mark = s.prog->Mx_UP->GetReg(0x90, 0) ^ 0xFF;
                  },
                  [](Session& s) {
                    s.sim.dialogs.openAnswers = {s.Path("memory.ram")};
                    s.prog->Mx_RAM->findChild<QAction*>("LoadRam")->trigger();
                  },
                  [](Session& s) { return s.prog->Mx_UP->GetReg(0x90, 0) == s.mark; }}},
      {catchAdc, MenuItem("Load Data(VI52R7718)", "LoadVI52R7718")},
      // The connect goes on, as the watchdog's does (firmware commands alone); the
      // auto-load of "Config/Reg.reg" is the job.
      {catchAdc, WithConnect(MenuItem(
                     "USB Scan auto-load", "USBScan",
                     [](Session& s) {
                       QFile inc(s.Path("Include/MX7406.INC"));
                       ASSERT_TRUE(inc.open(QIODevice::Append));
                       inc.write("\r\n#AUTOLOAD\r\n");
                       inc.close();
                       s.prog->Option->GetSELUP();
                       s.Write("Config/Reg.reg", kRegisterFile);
                     },
                     [](Session& s) { return s.sim.board.chip.Peek(0x0D) == 0; }))},
  };
}

// Runs the job with the other click at its moment (none when `second` is null); true
// when the moment came.
bool RunWith(Session& s, const Running& running, const Second* second) {
  bool came = false;
  QTimer poller;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    if (came || !running.when(s)) return;
    came = true;
    if (second) second->click(s);
  });
  poller.start(0);
  running.run(s);
  return came;
}

class OneJob : public ::testing::TestWithParam<Case> {};

TEST_P(OneJob, AnotherJobIsRefusedAndStartsOnceTheFirstHasEnded) {
  const Case& c = GetParam();
  auto prepare = [&](Session& s) {
    c.second.prepare ? c.second.prepare(s) : void();
    c.running.prepare(s);
    s.ClearShown();
  };

  Session alone;
  prepare(alone);
  ASSERT_TRUE(RunWith(alone, c.running, nullptr));
  const QStringList results = c.running.results(alone);
  ASSERT_TRUE(alone.Messages().isEmpty()) << alone.Messages().join('\n').toStdString();
  ASSERT_TRUE(alone.Notices().isEmpty()) << alone.Notices().join('\n').toStdString();

  Session both;
  prepare(both);
  ASSERT_TRUE(RunWith(both, c.running, &c.second));
  // The refusal is a notice: no box holds up the running job.
  EXPECT_EQ(both.Notices(), QStringList{c.running.refusal});
  EXPECT_TRUE(both.Messages().isEmpty()) << both.Messages().join('\n').toStdString();
  EXPECT_EQ(c.running.results(both), results);
  auto jobPackets = [&](const Session& s) {
    std::vector<Bytes> sent = s.Sent();
    if (c.second.notOfTheJob) std::erase_if(sent, c.second.notOfTheJob);
    return sent;
  };
  EXPECT_EQ(jobPackets(both), jobPackets(alone));
  EXPECT_EQ(both.Shadow(), alone.Shadow());
  if (c.second.started) {
    EXPECT_FALSE(c.second.started(both));
  }

  // The running job has ended: the same click starts the other job.
  both.ClearShown();
  const size_t sent = both.Sent().size();
  c.second.click(both);
  EXPECT_TRUE(both.Notices().isEmpty()) << both.Notices().join('\n').toStdString();
  if (c.second.started) {
    EXPECT_TRUE(c.second.started(both));
  } else {
    EXPECT_GT(both.Sent().size(), sent);
  }
  if (c.second.finish) c.second.finish(both);
  EXPECT_TRUE(both.prog->Jobs.Idle());
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.running.name << " and " << c.second.name; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.running.name) + "_" + info.param.second.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, OneJob, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
