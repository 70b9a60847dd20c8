// The impedance jobs on the simulated bench as `make run` builds it: the figures come
// back as the fixture's and the body's values, worked out here by hand, whatever jobs
// ran before.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <complex>
#include <numbers>

#include "app/support/generator_pick.h"
#include "impedance/bodyfat_test_window.h"
#include "impedance/iq_calibration.h"
#include "impedance/iq_setup.h"
#include "instruments/step_grid.h"
#include "instruments/temperature_test.h"
#include "iq_window_fixture.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// The bench's generator after Read Chip: 8 MHz nominal, 2 % slow, / 2^6 / 125.
constexpr double kIqHz = 8e6 * 0.98 / 64 / 125;

Complex Parallel(double ohms, double farads, double hz) { return ohms / Complex(1, 2 * kPi * hz * ohms * farads); }

class BenchIQ : public IQWindowTest {
protected:
  // Connected, Read Chip (as the README asks), calibrated in `mode`.
  void Ready(const char* mode) {
    Start();
    Click("Menu_ReadChip");
    Radio(mode)->setChecked(true);
    w->Pcalculate->click();
    ASSERT_TRUE(Messages().isEmpty());
  }
  double Number(const char* name) const { return Text(name).toDouble(); }
};

TEST_F(BenchIQ, AcCalibrationAndRunGiveBackTheFixture) {
  Ready("rbACMode");
  // The leads' resistance, and the reference's reading as the scale.
  EXPECT_NEAR(Number("T_Resd"), 22, 0.05);
  w->rbACAmount->setChecked(true);  // 100 rows
  List("scanCAPTimer")->setCurrentIndex(0);
  emit List("scanCAPTimer")->activated(0);
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_EQ(w->Label13->text(), "100 Save Data");

  // 10 kOhm with 10 nF across it at the generator's 980 Hz; the program takes the
  // frequency it shows, 1000 Hz, for the capacitances.
  const double typedHz = Text("T_Freq").toDouble();
  EXPECT_EQ(typedHz, 1000);
  const Complex z = Parallel(10000, 10e-9, kIqHz);
  const double xs = -z.imag();
  EXPECT_NEAR(Number("T_RsDATA"), z.real(), 0.5);
  EXPECT_NEAR(Number("T_CsDATA"), 1e9 / (2 * kPi * typedHz * xs), 0.005);
  EXPECT_NEAR(Number("T_RpDATA"), 10000, 1);
  EXPECT_NEAR(Number("T_CpDATA"), 10 * kIqHz / typedHz, 0.005);
  EXPECT_NEAR(Number("T_Zm"), std::abs(z), 0.5);
  // The device's phase against the reference read directly.
  EXPECT_NEAR(Number("T_Theta_Dut"), std::arg(1.0 / (22.0 + z)), 0.001);

  // Another device, the same calibration.
  SetDevice(4700, 22e-9);
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("T_RpDATA"), 4700, 1);
  EXPECT_NEAR(Number("T_CpDATA"), 22 * kIqHz / typedHz, 0.005);
}

TEST_F(BenchIQ, DcCalibrationAndRunGiveBackTheLeadsAndTheStrip) {
  Ready("rbDCMode");
  EXPECT_NEAR(Number("edtDCResd"), 22, 1);
  // DAC1 1.2 V through the leads and the reference into 1 kOhm, at x1/4: the stream's
  // samples are half the ADC word.
  EXPECT_NEAR(Number("edtADC1"), 1.2 * 1000 / 5122 * 0.25 / 2.4 * 8388608 / 2, 20);
  w->PCAPTEST->click();  // one packet of rows
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("edtDCOhm"), 10000, 5);
  EXPECT_FALSE(sim.board.streaming);

  // Another strip, the same calibration.
  SetDevice(4700, 10e-9);
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("edtDCOhm"), 4700, 3);
}

// An input beyond the ADC's range clips its readings: the DC calibration is refused,
// the one in force stays, and the strip reads with it once the input is back.
TEST_F(BenchIQ, DcCalibrationOfClippedReadingsIsRefused) {
  Ready("rbDCMode");
  const char* shown[] = {"edtDCResd", "edtADC1", "edtDCGain"};
  QStringList before;
  for (const char* f : shown) before << Text(f);
  sim.bench.frontEnd.senseOhms = 50000;  // 1.2 V x 50 k / 5,122 ohm at x1/4: 2.9 V, over 2.4 V
  w->Pcalculate->click();
  EXPECT_EQ(Messages(), QStringList{QCoreApplication::applicationName() + ": " +
                                    CalibrationFullScaleText(kAdcFullScale, "DC")});
  QStringList after;
  for (const char* f : shown) after << Text(f);
  EXPECT_EQ(after, before);
  sim.bench.frontEnd.senseOhms = 1000;
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("edtDCOhm"), 10000, 5);
}

// ---- body-fat test -----------------------------------------------------------------

// The program folder as `make run` has it: the body-fat example register table and
// file pairs.
void CopyBodyFatExamples(const QString& toDir) {
  for (const char* f : {"bodyFatFormSet.txt", "BF1.ram", "BF1.reg", "BF2.ram", "BF2.reg"})
    ASSERT_TRUE(QFile::copy(QDir(MX_EXAMPLES_DIR).filePath(f), QDir(toDir).filePath(f))) << f;
}

double BoxNumber(const QObject* form, const QString& name) {
  const QLineEdit* box = form->findChild<const QLineEdit*>(name);
  EXPECT_NE(box, nullptr) << name.toStdString();
  return box ? box->text().toDouble() : 0;
}

// The six channels of the example table at `hz`: right arm, left arm, trunk, right
// leg, left leg, right side.
std::vector<Complex> BodyChannels(double hz) {
  const Complex la = Parallel(270, 1.2e-9, hz), ra = Parallel(260, 1.2e-9, hz), t = Parallel(28, 12e-9, hz),
                ll = Parallel(240, 1.5e-9, hz), rl = Parallel(230, 1.5e-9, hz);
  return {ra, la, t, rl, ll, ra + t + rl};
}
void ExpectBodyChannels(const QObject* form, double hz) {
  const std::vector<Complex> z = BodyChannels(hz);
  for (int c = 1; c <= 6; ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(BoxNumber(form, "edtIMP_" + QString::number(c)), std::abs(z[c - 1]), 0.01);
    EXPECT_NEAR(BoxNumber(form, "edtDUT_" + QString::number(c)), std::arg(z[c - 1]), 0.001);
  }
}
// The example table's Calculate row (its 2^1 and DGRP 79) and channels.
constexpr double kBodyHz = 8e6 * 0.98 / 2 / 80;

class BenchBodyFat : public ProgramTest {
protected:
  void Open() {
    CopyBodyFatExamples(dir.path());
    StartProgram();
    Click("USBScan");
    form = prog->bodyFatForm;
  }
  double Number(const QString& name) const { return BoxNumber(form, name); }
  QStringList Files(const QString& pattern) const { return QDir(dir.path()).entryList({pattern}, QDir::Files); }
  void ExpectChannels(double hz) { ExpectBodyChannels(form, hz); }

  TbodyFatForm* form = nullptr;
};

TEST_F(BenchBodyFat, CalibrationAndImpedanceRunMeasureEachSegment) {
  Open();
  Find<QPushButton>(form, "btnCalculate")->click();
  EXPECT_TRUE(sim.dialogs.messages.empty());
  // The 1 kOhm reference read as Rref: the gain is Rref over its reading.
  EXPECT_NEAR(Number("edtYDATA0"), 1e6, 10);
  Find<QPushButton>(form, "btnImpedanceTest")->click();
  EXPECT_TRUE(sim.dialogs.messages.empty());
  ExpectChannels(kBodyHz);  // 49 kHz
  EXPECT_EQ(Files("ACReg*.CSV").size(), 6);
}

TEST_F(BenchBodyFat, AutoTestRunsTheExamplePairsAtTheirFrequencies) {
  Open();
  QLineEdit* prefix = Find<QLineEdit>(form, "edtFile");
  prefix->setText("BF");
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(prefix, &leave);
  EXPECT_EQ(Find<QLabel>(form, "labFile")->text(), "2 Ram Files");
  Find<QPushButton>(form, "btnAutoTest")->click();
  EXPECT_TRUE(sim.dialogs.messages.empty());
  // Pair 2 last: DGRP 15, 245 kHz.
  ExpectChannels(8e6 * 0.98 / 2 / 16);
  EXPECT_EQ(Files("ACReg*.CSV").size(), 12);
  const QStringList averages = Files("MxAverage*.CSV");
  ASSERT_EQ(averages.size(), 1);
  EXPECT_EQ(SplitLines(QString::fromLatin1(ReadFile(averages[0]))).size(), 1 + 12);
}

// ---- jobs one after another --------------------------------------------------------
// Each job measures at the set-up in force: the body-fat test sets its own frequencies,
// the I/Q test measures at the generator's and refuses a set-up its calibration was not
// made at.

class BenchJobs : public BenchIQ {
protected:
  // Connected, Read Chip, with the body-fat examples in the folder.
  void Open() {
    CopyBodyFatExamples(dir.path());
    Start();
    Click("Menu_ReadChip");
    bodyFat = prog->bodyFatForm;
  }
  // The body-fat test's "Calculate" and "Impedance Test": the reference, then each
  // segment at the table's 49 kHz.
  void BodyFatJobs() {
    Find<QPushButton>(bodyFat, "btnCalculate")->click();
    EXPECT_NEAR(BoxNumber(bodyFat, "edtYDATA0"), 1e6, 10);
    Find<QPushButton>(bodyFat, "btnImpedanceTest")->click();
    EXPECT_TRUE(Messages().isEmpty());
    ExpectBodyChannels(bodyFat, kBodyHz);
  }
  // CAP TEST in mode AC+DC: the fixture's device at the generator's 1 kHz (980 Hz on
  // the slow oscillator), then at DC.
  void IqRun() {
    w->PCAPTEST->click();
    ASSERT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Text("T_Freq"), "1000");
    EXPECT_NEAR(Number("T_RpDATA"), 10000, 1);
    EXPECT_NEAR(Number("T_CpDATA"), 10 * kIqHz / 1000, 0.005);
    EXPECT_NEAR(Number("edtDCOhm"), 10000, 5);
  }
  // CAP TEST refused: `moved` changed since "Calculate"; nothing is sent to the chip.
  void IqRefused(const QStringList& moved) {
    sim.board.ClearLog();
    w->PCAPTEST->click();
    EXPECT_EQ(Messages(), QStringList{"warning: " + MovedSinceCalculateText(moved, false)});
    EXPECT_TRUE(RegisterWrites().empty());
  }
  // A temperature test's "T-Test" whose two modes both set the ADC's gain register
  // 10h to `gain` (hex), with AI1 against VSS as the shipped step table has it.
  void TemperatureTest(const char* gain) {
    TTMP* t = prog->TMP;
    Click("DownloadReg1");
    t->RegChg->SetCells(1, 1, gain);
    t->RegChg->SetCells(1, 2, gain);
    t->Edit2->setText("0");
    t->TTest->click();
    EXPECT_EQ(sim.board.chip.Peek(0x10), QString(gain).toInt(nullptr, 16));
    sim.dialogs.messages.clear();
  }

  TbodyFatForm* bodyFat = nullptr;
};

// The body-fat test leaves the generator at its 49 kHz: the I/Q calibration made at
// 1 kHz does not measure there; set back to 1 kHz on the generator panel, it does.
TEST_F(BenchJobs, BodyFatAndIqJobsEachMeasureAtTheirOwnSetUp) {
  Open();
  w->rbACDCMode->setChecked(true);
  w->rbACAmount->setChecked(true);  // 100 AC rows, one packet of DC rows
  List("scanCAPTimer")->setCurrentIndex(0);
  emit List("scanCAPTimer")->activated(0);

  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("T_Resd"), 22, 0.05);
  EXPECT_NEAR(Number("edtDCResd"), 22, 1);
  IqRun();
  BodyFatJobs();
  EXPECT_EQ(Text("T_Freq"), "50000");
  IqRefused({"the generator's divider (DGDIV)", "the generator's period (DGRP)"});
  EXPECT_EQ(Text("T_Freq"), "50000");
  GeneratorAt1kHz(*prog);
  // The calibration made before the body-fat jobs measures as well.
  IqRun();
  BodyFatJobs();
}

// The stream's sample of the fixture's element of `ohms` without noise: DAC1's 0800h
// (1.2 V) through it into the 1 kOhm sense resistor, at `gain`, half the ADC's word.
int32_t DcReading(double ohms, double gain) {
  return static_cast<int32_t>(std::lround(1.2 * 1000 / ohms * gain / 2.4 * 8388608)) / 2;
}

// A temperature test leaves the ADC at its own gain: the DC run measures only at the
// gain its calibration was made at; calibrated there, it measures the same strip, and
// a gain that saturates the ADC gives no calibration.
TEST_F(BenchJobs, DcJobsMeasureAtTheGainTheirCalibrationWasMadeAt) {
  Open();
  QuietReadings();
  w->rbDCMode->setChecked(true);
  auto calculate = [&](double gain) {
    // The reference through the leads and directly, then the device through the leads.
    const int32_t a0 = DcReading(5122, gain), a1 = DcReading(5100, gain);
    w->Pcalculate->click();
    ASSERT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Text("edtADC1"), QString::number(a0));
    EXPECT_NEAR(Number("edtDCResd"), 5100.0 * a1 / a0 - 5100, 0.005);
  };
  auto run = [&](double gain) {
    const int32_t a0 = DcReading(5122, gain), a1 = DcReading(5100, gain), a2 = DcReading(10022, gain);
    const double resd = 5100.0 * a1 / a0 - 5100;
    w->PCAPTEST->click();  // one packet of rows
    ASSERT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Text("edtADC2"), QString::number(a2));
    EXPECT_NEAR(Number("edtDCOhm"), 5100.0 * a1 / a2 - resd, 0.02);
    EXPECT_NEAR(Number("edtDCOhm"), 10000, 5);
  };
  calculate(0.25);
  run(0.25);
  TemperatureTest("08");  // x1
  IqRefused({"the ADC's gain (AD1GN)"});
  calculate(1);
  run(1);
  // x16: 1.2 V x 1000 / 5,122 ohm x 16 = 3.7 V, beyond the 2.4 V reference.
  TemperatureTest("18");
  const QString resd = Text("edtDCResd");
  w->Pcalculate->click();
  EXPECT_EQ(Messages(), QStringList{QCoreApplication::applicationName() + ": " +
                                    CalibrationFullScaleText(kAdcFullScale, "DC")});
  EXPECT_EQ(Text("edtDCResd"), resd);
  IqRefused({"the ADC's gain (AD1GN)"});
}

}  // namespace
