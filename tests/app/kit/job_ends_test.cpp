// How a job ends, on real Programs with the simulated bench: whichever way it ends (by
// itself, by its Stop, by an error, by a lost board) the next job starts; and the
// program's close, asked for from inside a job that only a click ends, stops it as its
// Stop would, the close writes its files and the job's loop ends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>
#include <functional>
#include <ostream>

#include "adc_analysis/analysis_window.h"
#include "adc_analysis/switch_channel_test.h"
#include "impedance/bodyfat_test_window.h"
#include "session.h"
#include "support/board_faults.h"

namespace {

// Calls `f` at each round of messages the running job handles (a zero timer fires at
// each), with the round's number from 1, until the timer goes.
class EachRound {
public:
  explicit EachRound(std::function<void(int round)> f) {
    QObject::connect(&timer_, &QTimer::timeout, [this, f = std::move(f)] { f(++rounds_); });
    timer_.start(0);
  }

private:
  QTimer timer_;
  int rounds_ = 0;
};

// ---- a job ends, and the next one starts ---------------------------------------------------

struct Ending {
  const char* name;
  std::function<void(Session&)> prepare;
  std::function<void(Session&)> run;  // returns once the job has ended
  QString shown;                      // what the user is told of the ending, if anything
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// A register write the chip takes as it comes, to see a later job go out.
const QByteArray kOneRegister = "010H 00CH\r\n";

class JobEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(JobEnds, TheNextJobStarts) {
  const Ending& e = GetParam();
  Session s;
  e.prepare(s);
  s.ClearShown();
  e.run(s);
  EXPECT_EQ(s.Messages(), e.shown.isEmpty() ? QStringList() : QStringList{e.shown});
  EXPECT_TRUE(s.Notices().isEmpty()) << s.Notices().join('\n').toStdString();
  EXPECT_TRUE(s.prog->Jobs.Idle());

  // The board is plugged in again and connected, and a register file loads.
  s.sim.board.ClearFaults();
  s.ClearShown();
  s.Menu("USBScan");
  s.Write("one.reg", kOneRegister);
  s.sim.dialogs.openAnswers = {s.Path("one.reg")};
  s.sim.board.ClearLog();
  s.Menu("LoadREG");
  EXPECT_TRUE(s.Messages().isEmpty()) << s.Messages().join('\n').toStdString();
  EXPECT_TRUE(s.Notices().isEmpty()) << s.Notices().join('\n').toStdString();
  EXPECT_EQ(s.sim.board.chip.Peek(0x10), 0x0C);
}

const Ending kEndings[] = {
    {"Catch ADC, whole", [](Session&) {}, [](Session& s) { s.prog->AnxADC->CatchADC->click(); }, {}},
    {"Catch ADC, by an error before its first packet",
     [](Session& s) { s.prog->AnxADC->ENumD->setText("x"); },
     [](Session& s) { s.prog->AnxADC->CatchADC->click(); }, "'x' is not a valid integer value"},
    {"continuous CAP TEST, by its Stop",
     [](Session& s) {
       IqCalibrated(s, "rbACMode");
       s.prog->IQForm->rbACManualStop->setChecked(true);
     },
     [](Session& s) {
       EachRound stop([&s](int round) {
         if (round == 30) s.prog->IQForm->PCAPTEST->click();
       });
       s.prog->IQForm->PCAPTEST->click();
     },
     {}},
    {"Impedance Test, by a lost reply",
     [](Session& s) { s.Button(s.prog->bodyFatForm, "btnCalculate")->click(); },
     [](Session& s) {
       FaultReplyOf(s.sim.board, 40, BoardFault::Unplugged);
       s.Button(s.prog->bodyFatForm, "btnImpedanceTest")->click();
     },
     "Read Error !!!!!"},
    {"Loop Test, by a tick that failed",
     [](Session& s) { s.Button(s.prog->IQForm, "LoopTest")->click(); },
     [](Session& s) {
       QTimer* tick = s.prog->IQForm->Timer2;
       ASSERT_TRUE(tick->isActive());
       s.sim.board.Arm(BoardFault::Unplugged);
       QTimerEvent e(tick->timerId());
       QCoreApplication::sendEvent(tick, &e);
       EXPECT_FALSE(tick->isActive());
     },
     "I/Q conversion failed"},
};

INSTANTIATE_TEST_SUITE_P(Ways, JobEnds, ::testing::ValuesIn(kEndings));

// ---- the program's close inside a job -------------------------------------------------------

struct Endless {
  const char* name;
  // A bench on which the job runs until it is stopped.
  std::function<void(Session&)> prepare;
  std::function<void(Session&)> start;  // the click that starts it, and stops it
  // The job's own state once its loop has ended.
  std::function<bool(Session&)> ended;
  // What the job writes at its end.
  std::function<QStringList(Session&)> written = {};
  // The job has rows to write.
  std::function<bool(Session&)> hasRows = {};
};

void PrintTo(const Endless& e, std::ostream* os) { *os << e.name; }

class CloseInsideJob : public ::testing::TestWithParam<Endless> {};

TEST_P(CloseInsideJob, StopsTheJobAndWritesTheFilesOfTheClose) {
  const Endless& e = GetParam();
  Session s;
  e.prepare(s);
  const QStringList closeFiles{"MxADC.cfg", "StepADC.txt", "MxIQFormSet.txt", "WaveformSet.txt"};
  for (const QString& f : closeFiles) QFile::remove(s.Path(f));

  // The close comes from the job's 20th round of messages on, once it has rows to write.
  // Should the job go on after it, its own Stop ends it after a bound, and the case fails.
  int closedAt = 0;
  bool stoppedByHand = false;
  EachRound rounds([&](int round) {
    if (closedAt == 0 && round >= 20 && (!e.hasRows || e.hasRows(s))) {
      closedAt = round;
      s.prog->MainPanel->close();
    } else if (closedAt > 0 && round == closedAt + 5000 && !stoppedByHand) {
      stoppedByHand = true;
      e.start(s);
    }
  });
  e.start(s);
  ASSERT_GT(closedAt, 0);
  EXPECT_FALSE(stoppedByHand);
  EXPECT_TRUE(s.prog->Closing());
  EXPECT_TRUE(s.prog->Jobs.Idle());
  EXPECT_TRUE(e.ended(s));
  EXPECT_FALSE(s.sim.board.streaming);
  for (const QString& f : closeFiles) EXPECT_TRUE(QFileInfo::exists(s.Path(f))) << f.toStdString();
  if (e.written) {
    EXPECT_FALSE(e.written(s).isEmpty());
  }
}

// A continuous CAP TEST of the mode whose "Continuous Read" is `manual`; its log rows
// go to the files `logs` names.
Endless ContinuousCapTest(const char* name, const char* mode, QRadioButton* TIQForm::*manual, const char* logs) {
  return {name,
          [mode, manual](Session& s) {
            IqCalibrated(s, mode);
            (s.prog->IQForm->*manual)->setChecked(true);
          },
          [](Session& s) { s.prog->IQForm->PCAPTEST->click(); },
          [](Session& s) { return s.prog->G.Impedance.IQTest.CapTestIdle; },
          [logs](Session& s) { return s.Files(logs, "log"); },
          [](Session& s) { return s.prog->G.Impedance.IQTest.Log.LogCount >= 3; }};
}

const Endless kEndless[] = {
    {"ADC-Temp on a board that sends no pairs",
     [](Session& s) { s.sim.board.pollCount = [](uint64_t) { return 0; }; },
     [](Session& s) { s.Button(s.prog->AnxADC, "BADC")->click(); },
     [](Session& s) { return s.prog->AnxADC->st.CaptureIdle; }},
    ContinuousCapTest("continuous AC CAP TEST", "rbACMode", &TIQForm::rbACManualStop, "AC*.CSV"),
    ContinuousCapTest("continuous DC CAP TEST", "rbDCMode", &TIQForm::rbDCManualStop, "DC*.CSV"),
    {"Switch Test on a board whose scan never completes",
     [](Session& s) {
       s.sim.board.scanDoneBits = 0;
       s.prog->WeightCAL->SwitCh[0]->setChecked(true);
       s.prog->WeightCAL->SwitChClick(0);
     },
     [](Session& s) {
       TWeightCAL* w = s.prog->WeightCAL;
       if (w->Running()) {
         Session::Release(w->PSTP);
       } else {
         w->TestBegin->click();
       }
     },
     [](Session& s) { return !s.prog->WeightCAL->Running(); }},
};

INSTANTIATE_TEST_SUITE_P(Jobs, CloseInsideJob, ::testing::ValuesIn(kEndless));

}  // namespace
