// A register written by hand while a job measures, on real Programs with the simulated
// bench. The ADC panel's gain is changed through its selector from inside the job's
// message handling, as a user's choice arrives: the measurement it falls in was taken
// under two set-ups, so it keeps, shows and saves no figure and the user is told once;
// what the job measures without a hand write keeps its figures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <functional>

#include "adc_analysis/analysis_window.h"
#include "adc_analysis/switch_channel_test.h"
#include "block_panels/adc_panel.h"
#include "impedance/bodyfat_test_window.h"
#include "session.h"

namespace {

// Calls `act` once, at the first round of messages the running job handles at which
// `when` holds (a zero timer fires at each).
class AtRound {
public:
  AtRound(std::function<bool()> when, std::function<void()> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, when = std::move(when), act = std::move(act)] {
      if (done || !when()) return;
      done = true;
      act();
    });
    timer_.start(0);
  }
  bool done = false;

private:
  QTimer timer_;
};

// The ADC panel's gain selector set to x1/2, as the user chooses it.
void HalveTheGain(Session& s) { Session::Choose(s.Find<QComboBox>(s.prog->ADCForm, "TXAD1GN"), 1); }

// 100 mV on AI1 against the 2.4 V reference, in counts of 2^22 at 23 bits, gain x1.
const double kHundredMillivoltsAtX1 = 0.1 / 2.4 * 4194304;  // 174,762.67

TEST(HandWrites, AGainChangedDuringATTestCaptureLeavesThatPassWithoutFigures) {
  Session s;
  TemperatureOnAi1(s);
  s.sim.dialogs.messages.clear();
  AtRound halfway([&] { return s.sim.board.streaming && s.prog->G.SampleCount >= 20; }, [&] { HalveTheGain(s); });
  s.prog->TMP->TTest->click();
  ASSERT_TRUE(halfway.done);

  EXPECT_EQ(s.Messages(), QStringList{"No figures for step 1 mode 1 pass 1: a register was written by hand during "
                                      "the measurement"});
  // The first pass's row holds no figure; the mode is measured again with its own
  // registers (gain x1 in 10h), and that pass's figures are those of x1 alone.
  const QStringList b = s.Read("MxTEMPB.CSV").split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(b.size(), 4);
  EXPECT_EQ(b[2], "1, , , , , , , ,0");
  const QStringList second = b[3].split(", ");
  ASSERT_EQ(second.size(), 8);
  EXPECT_EQ(second[0], "1");
  EXPECT_NEAR(second[1].toDouble(), kHundredMillivoltsAtX1, 6);
  EXPECT_EQ(s.sim.board.chip.Peek(0x10) & 0x1C, 0x08);
  TTMP* t = s.prog->TMP;
  EXPECT_NEAR(t->ResultMat.Figure(0, 1, 1), kHundredMillivoltsAtX1, 6);
  EXPECT_EQ(t->TMPData->Cells(1, 1), second[1]);
  EXPECT_TRUE(s.Read("MxTEMPA.CSV").contains(", " + second[1] + ", "));

  // The next test, without a hand write, measures once and says nothing.
  s.sim.dialogs.messages.clear();
  t->TTest->click();
  EXPECT_TRUE(s.Messages().isEmpty());
  const QStringList again = s.Read("MxTEMPB.CSV").split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(again.size(), 3);
  EXPECT_NEAR(again[2].split(", ")[1].toDouble(), kHundredMillivoltsAtX1, 6);
}

TEST(HandWrites, AGainChangedDuringCatchAdcLeavesTheCaptureWithoutFigures) {
  Session s;
  TAnxADC* anx = s.prog->AnxADC;
  Session::Choose(anx->NPointIndex, 1);  // 64 samples
  const QList<QLineEdit*> edits{anx->TXENOB, anx->TXNFREE, anx->TXOffset, anx->TXVPP, anx->TXNrms};
  auto shown = [&] {
    QStringList t;
    for (QLineEdit* e : edits) t << e->text();
    return t;
  };
  s.sim.dialogs.messages.clear();
  AtRound halfway([&] { return s.sim.board.streaming && s.prog->G.SampleCount >= 20; }, [&] { HalveTheGain(s); });
  anx->CatchADC->click();
  ASSERT_TRUE(halfway.done);

  EXPECT_EQ(s.Messages(),
            QStringList{"No figures for the capture: a register was written by hand during the measurement"});
  EXPECT_EQ(shown(), QStringList(5, QString()));
  for (double f : s.prog->G.Channels[0].ChannelResults) EXPECT_TRUE(std::isnan(f));
  // The samples that came stay; the saved file holds them and no figure.
  ASSERT_GE(s.prog->G.SampleCount, 64);
  s.sim.dialogs.saveAnswers = {s.Path("capture.csv")};
  anx->SaveData->click();
  const QStringList lines = s.Read("capture.csv").split("\r\n");
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[1].endsWith(",,,,,,,")) << lines[1].toStdString();
  EXPECT_FALSE(lines[1].startsWith(','));
  // Nor does a recalculation from block means bring figures back.
  Session::Choose(anx->CMAVR, 1);
  EXPECT_EQ(shown(), QStringList(5, QString()));

  // A capture without a hand write has its figures.
  s.sim.dialogs.messages.clear();
  anx->CatchADC->click();
  EXPECT_TRUE(s.Messages().isEmpty());
  for (const QString& t : shown()) EXPECT_FALSE(t.isEmpty());
}

TEST(HandWrites, AGainChangedDuringTheSwitchedTestsScanKeepsNoResult) {
  Session s;
  s.Menu("MCALW");
  TWeightCAL* w = s.prog->WeightCAL;
  w->SwitCh[0]->setChecked(true);
  w->SwitChClick(0);
  s.sim.board.scanSource = [](int, int, int) { return 0x123456; };
  auto firstResult = [&] { return w->SwitchChannels[0].Results[0]; };

  // A run alone keeps what the board fetched: 123456h in 24 bits at the divisor 1.
  w->TestBegin->click();
  ASSERT_EQ(firstResult(), 0x123456);
  s.sim.dialogs.messages.clear();

  // The second run's gain is changed while it waits for the scan to complete (the
  // run's first status request comes before the wait).
  int requests = 0;
  s.sim.board.afterCommand = [&](const std::vector<uint8_t>& c) {
    if (c[0] == 0xB5 && ++requests == 2) QMetaObject::invokeMethod(w, [&] { HalveTheGain(s); }, Qt::QueuedConnection);
  };
  w->TestBegin->click();
  s.sim.board.afterCommand = nullptr;
  ASSERT_GE(requests, 2);
  EXPECT_EQ(s.Messages(), QStringList{"No figures for the run: a register was written by hand during the measurement"});
  for (int k = 0; k < 8; ++k)
    for (int32_t r : w->SwitchChannels[k].Results) ASSERT_EQ(r, NoResult) << k;
  EXPECT_EQ(w->SGDS->item(1, 1)->text(), "");
  w->SaveExcel->click();
  EXPECT_EQ(s.Read("MxADCSW0.CSV").split("\r\n")[1], "1, , , , ");
}

TEST(HandWrites, AGainChangedDuringAnImpedanceTestLeavesTheRowsFromThenOnWithoutFigures) {
  Session s;
  TbodyFatForm* f = s.prog->bodyFatForm;
  s.Button(f, "btnCalculate")->click();
  s.sim.dialogs.messages.clear();
  const uint64_t mark = s.sim.board.iqConversions;
  uint64_t rowsBefore = 0;
  AtRound atFive([&] { return s.sim.board.iqConversions >= mark + 5; },
                 [&] {
                   rowsBefore = s.sim.board.iqConversions - mark;
                   HalveTheGain(s);
                 });
  s.Button(f, "btnImpedanceTest")->click();
  ASSERT_TRUE(atFive.done);

  const int first = static_cast<int>(rowsBefore) + 1;
  EXPECT_EQ(s.Messages(), QStringList{QString("No figures for the rows from channel 1 row %1 on: a register was "
                                              "written by hand during the measurement")
                                          .arg(first)});
  // Channel 1's log: the rows before the write have the sample's read-outs, phase and
  // impedance; from the write on only the boxes and texts the row is taken with.
  const QStringList logs = s.Files("ACReg1-*.CSV");
  ASSERT_EQ(logs.size(), 2);
  const QStringList rows = logs[1].split("\r\n", Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), first + 1);
  for (int n = 1; n < rows.size(); ++n) {
    SCOPED_TRACE(n);
    const QStringList fields = rows[n].split(',');
    ASSERT_EQ(fields.size(), 23);
    const QStringList figures = QStringList{fields[16], fields[17], fields[18], fields[19], fields[21], fields[22]};
    if (n < first) {
      for (const QString& t : figures) EXPECT_FALSE(t.isEmpty());
    } else {
      EXPECT_EQ(figures, QStringList(6, QString()));
      EXPECT_FALSE(fields[8].isEmpty());  // the calibration's I0 is the one made before the run
    }
  }
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.Text(f, "edtIMP_" + QString::number(c)), "") << c;
}

TEST(HandWrites, AGainChangedBetweenAutoTestRowsLeavesTheChannelWithoutAverages) {
  Session s;
  TbodyFatForm* f = s.prog->bodyFatForm;
  // The example file pairs BF1 and BF2, found as the user asks for them.
  QLineEdit* prefix = s.Find<QLineEdit>(f, "edtFile");
  prefix->setText("BF");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(prefix, &enter);
  s.sim.dialogs.messages.clear();
  // Each row calibrates and samples: two conversions. After channel 1's second row.
  const uint64_t mark = s.sim.board.iqConversions;
  AtRound afterTwoRows([&] { return s.sim.board.iqConversions >= mark + 4; }, [&] { HalveTheGain(s); });
  s.Button(f, "btnAutoTest")->click();
  ASSERT_TRUE(afterTwoRows.done);

  EXPECT_EQ(s.Messages(),
            QStringList{"No figures for the averages of BF1 channel 1: a register was written by hand during the "
                        "measurement"});
  // Each row was of one set-up, so the rows keep their figures; the channel's averages
  // mix two and are empty, in its log and in the averages file, where the next
  // channel's are not.
  const QStringList logs = s.Files("ACReg1-*.CSV");
  ASSERT_GE(logs.size(), 2);
  const QStringList rows = logs[1].split("\r\n", Qt::SkipEmptyParts);
  ASSERT_GE(rows.size(), 4);
  for (int n = 1; n + 1 < rows.size(); ++n) EXPECT_FALSE(rows[n].split(',')[22].isEmpty()) << n;
  EXPECT_EQ(rows.last(), "Average" + QString(17, ','));
  const QStringList averages = s.Files("MxAverage*.CSV");
  ASSERT_EQ(averages.size(), 2);
  const QStringList lines = averages[1].split("\r\n", Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[1], "1,,,,");
  for (const QString& t : lines[2].split(',')) EXPECT_FALSE(t.isEmpty());
}

}  // namespace
