// The I/Q test measures at the set-up the user chose on the panels: the generator's
// frequency, OP2's feedback, the ADC's gain. "Calculate" and CAP TEST leave them as he
// set them, a calibration holds only for the set-up it was made at, a reading at full
// scale gives no figure, and no write sends a bit of a register the program has not
// read from this chip. On the simulated bench, with the figures worked out by hand.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTimer>
#include <cmath>
#include <complex>
#include <numbers>

#include "adc_analysis/analysis_window.h"
#include "app/support/generator_pick.h"
#include "block_panels/adc_panel.h"
#include "block_panels/opamp_panel.h"
#include "impedance/bodyfat_test_window.h"
#include "impedance/iq_calibration.h"
#include "impedance/iq_runs.h"
#include "impedance/iq_setup.h"
#include "impedance/run_logs.h"
#include "sim/sim_chip_registers.h"
#include "iq_window_fixture.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// The bench's oscillator runs 2 % slow: the true frequency of a nominal one.
double TrueHz(double nominal) { return nominal * 0.98; }

// A combo box chosen as the user chooses it.
void Choose(QComboBox* c, int index) {
  c->setCurrentIndex(index);
  emit c->activated(index);
}

class IqSetUp : public IQWindowTest {
public:
  // For the cases' own set-ups.
  Program& Prog() { return *prog; }
  QLineEdit* Field(const QString& name) const { return Edit(name); }
  QComboBox* Combo(QObject* form, const char* name) const { return Find<QComboBox>(form, name); }

protected:
  void SetUp() override {
    IQWindowTest::SetUp();
    Start();
    QuietReadings();
  }
  double Number(const char* name) const { return Text(name).toDouble(); }
  // CAP TEST in mode AC: 100 rows, no pacing; in mode DC: one packet of rows.
  void ShortRuns() {
    w->rbACAmount->setChecked(true);
    List("scanCAPTimer")->setCurrentIndex(0);
    emit List("scanCAPTimer")->activated(0);
    w->rbDCAmount->setChecked(true);
    List("cbDCAmount")->setCurrentIndex(0);
  }
  uint8_t Chip(int a) const { return sim.board.chip.Peek(a); }
  // The warning boxes' texts, without their caption.
  QStringList Warnings() {
    QStringList out;
    for (const QString& m : Messages()) out << m.section(": ", 1);
    return out;
  }
};

// Each pick made on a panel (or typed into "Frequency(Hz)=") before "Calculate": both
// jobs leave it on the chip and in the field, and the figures are the fixture's at it.
struct Pick {
  const char* name;
  const char* mode;
  std::function<void(IqSetUp&)> make;
  int address;       // the register the pick lies in
  uint8_t bits;      // its field
  QString freqText;  // what "Frequency(Hz)=" shows and the figures take
  double trueHz;     // the frequency the fixture sees
};
class IqPick : public IqSetUp, public ::testing::WithParamInterface<Pick> {};

TEST_P(IqPick, CalculateAndCapTestMeasureAtThePickTheyLeaveAlone) {
  const Pick& p = GetParam();
  Click("Menu_ReadChip");  // the views show the chip, as the README asks
  ShortRuns();
  p.make(*this);
  const uint8_t picked = Chip(p.address) & p.bits;
  Radio(p.mode)->setChecked(true);
  EXPECT_EQ(Text("T_Freq"), p.freqText);

  for (QPushButton* job : {w->Pcalculate, w->PCAPTEST}) {
    job->click();
    ASSERT_TRUE(Messages().isEmpty()) << job->text().toStdString();
    EXPECT_EQ(Chip(p.address) & p.bits, picked) << job->text().toStdString();
    EXPECT_EQ(Text("T_Freq"), p.freqText) << job->text().toStdString();
  }
  if (QString(p.mode) == "rbDCMode") {
    EXPECT_NEAR(Number("edtDCOhm"), 10000, 5);
    return;
  }
  // 10 kOhm with 10 nF across it at the true frequency; the capacitance is taken at
  // the frequency the field shows.
  const double shown = p.freqText.toDouble();
  EXPECT_NEAR(Number("T_RpDATA"), 10000, 2);
  EXPECT_NEAR(Number("T_CpDATA"), 10 * p.trueHz / shown, 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, IqPick,
    ::testing::Values(
        Pick{"GeneratorDivider", "rbACMode",
             [](IqSetUp& t) { Choose(t.Combo(t.Prog().WaveGenForm, "CLKD_ComboBox"), 5); }, 0x0D, 0x0E, "2000",
             TrueHz(2000)},
        Pick{"TypedFrequency", "rbACMode", [](IqSetUp& t) { t.Field("T_Freq")->setText("980"); }, 0x0D, 0x0E, "980",
             TrueHz(1000)},
        Pick{"Op2Feedback", "rbACMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().OPForm, "cmbRfb2"), 1); }, 0x20,
             0x03, "1000", TrueHz(1000)},
        Pick{"AdcGain", "rbDCMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().ADCForm, "TXAD1GN"), 2); }, 0x10, 0x1C,
             "1000", TrueHz(1000)}),
    [](const ::testing::TestParamInfo<Pick>& i) { return std::string(i.param.name); });

// A set-up moved after "Calculate" (on a panel, or by another job): CAP TEST does not
// start and says what moved and to calculate again; it sends nothing, logs nothing and
// shows no figure of the other set-up. A new "Calculate" then runs at the new set-up.
struct Move {
  const char* name;
  const char* mode;
  std::function<void(IqSetUp&)> make;
  const char* moved;
};
class IqMove : public IqSetUp, public ::testing::WithParamInterface<Move> {};

TEST_P(IqMove, ASetUpMovedSinceCalculateKeepsCapTestFromStarting) {
  const Move& m = GetParam();
  Click("Menu_ReadChip");
  ShortRuns();
  Radio(m.mode)->setChecked(true);
  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  m.make(*this);
  const QString freq = Text("T_Freq");
  const QStringList boxes = {Text("T_RpDATA"), Text("edtDCOhm")};
  sim.board.ClearLog();
  w->PCAPTEST->click();
  EXPECT_EQ(Warnings(), QStringList{MovedSinceCalculateText({m.moved}, false)});
  EXPECT_TRUE(RegisterWrites().empty());
  EXPECT_EQ(CountSent({0xC4, 0x02}), 0);  // no stream
  EXPECT_EQ(CountSent({0xC4, 0x00, 0xA0, 0x0F}), 0);  // no conversion
  EXPECT_TRUE(Logs().isEmpty());
  EXPECT_EQ(Text("T_Freq"), freq);
  EXPECT_EQ((QStringList{Text("T_RpDATA"), Text("edtDCOhm")}), boxes);
  EXPECT_TRUE(S().CapTestIdle);
  EXPECT_TRUE(w->Pcalculate->isEnabled());

  // Calibrated again at the new set-up, the run measures.
  w->Pcalculate->click();
  w->PCAPTEST->click();
  EXPECT_EQ(Warnings(), QStringList{});
  EXPECT_FALSE(Logs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, IqMove,
    ::testing::Values(
        Move{"Clock", "rbACMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().WaveGenForm, "CLK_ComboBox"), 1); },
             "the generator's clock (CLKS)"},
        Move{"Divider", "rbACMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().WaveGenForm, "CLKD_ComboBox"), 5); },
             "the generator's divider (DGDIV)"},
        Move{"Period", "rbACMode", [](IqSetUp& t) { PickGenerator(t.Prog(), 6, 99); }, "the generator's period (DGRP)"},
        Move{"Feedback", "rbACMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().OPForm, "cmbRfb2"), 1); },
             "OP2's feedback (RFB2)"},
        Move{"Gain", "rbDCMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().ADCForm, "TXAD1GN"), 1); },
             "the ADC's gain (AD1GN)"},
        Move{"GainBeforeTheDcPhase", "rbDCACMode", [](IqSetUp& t) { Choose(t.Combo(t.Prog().ADCForm, "TXAD1GN"), 1); },
             "the ADC's gain (AD1GN)"}),
    [](const ::testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

// Moved while the run measures: it stops before its next row, keeps the rows taken
// before the move and shows no figure of the other set-up.
TEST_F(IqSetUp, ASetUpMovedDuringARunStopsItBeforeTheNextRow) {
  ShortRuns();
  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  const QString stamp = FileStamp(sim.clock.LocalNow());
  // OP2's feedback picked on the panel while the tenth row handles its messages.
  QTimer poller;
  bool moved = false;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    if (moved || S().Log.LogCount < 10) return;
    moved = true;
    Choose(Combo(prog->OPForm, "cmbRfb2"), 1);
  });
  poller.start(0);
  w->PCAPTEST->click();
  ASSERT_TRUE(moved);
  EXPECT_EQ(Warnings(), QStringList{MovedSinceCalculateText({"OP2's feedback (RFB2)"}, true)});
  const QStringList lines = LogLines("AC" + stamp + ".CSV");
  ASSERT_EQ(lines.size(), 1 + 10);
  EXPECT_EQ(w->Label13->text(), "10 Save Data");
  EXPECT_EQ(Chip(0x20) & 0x03, 1);  // the user's pick stays
  EXPECT_NEAR(Number("T_RpDATA"), 10000, 2);  // the last row taken at the calibration's set-up
}

// Moved during the DC run's bias wait: the stream never starts, the DACs get their
// codes back, and the user is told once.
TEST_F(IqSetUp, ASetUpMovedDuringTheDcStepsKeepsTheStreamFromStarting) {
  ShortRuns();
  w->rbDCMode->setChecked(true);
  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  Edit("edtBiasTime")->setText("0.3");
  const uint8_t dabit = Chip(23);
  QTimer poller;
  bool moved = false;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    if (moved || !w->Label13->text().startsWith("Bias Time:")) return;
    moved = true;
    Choose(Combo(prog->ADCForm, "TXAD1GN"), 2);
  });
  poller.start(0);
  sim.board.ClearLog();
  w->PCAPTEST->click();
  ASSERT_TRUE(moved);
  EXPECT_EQ(Warnings(), QStringList{MovedSinceCalculateText({"the ADC's gain (AD1GN)"}, true)});
  EXPECT_EQ(CountSent({0xC4, 0x02}), 0);
  EXPECT_EQ(Chip(23), dabit);
  EXPECT_TRUE(Logs().isEmpty());
}

// The body-fat test leaves the generator at its 49 kHz: "Frequency(Hz)=" follows, and
// the I/Q test measures there. The device's current swamps the demodulator: every row
// is logged without figures, the boxes show none, and the user is told once.
TEST_F(IqSetUp, AReadingAtFullScaleGivesNoFigureAndIsToldOnce) {
  StopProgram();
  for (const char* f : {"bodyFatFormSet.txt", "BF1.ram", "BF1.reg", "BF2.ram", "BF2.reg"}) {
    QFile::remove(Path(f));
    ASSERT_TRUE(QFile::copy(QDir(MX_EXAMPLES_DIR).filePath(f), Path(f))) << f;
  }
  Start();
  Click("Menu_ReadChip");
  ShortRuns();
  Find<QPushButton>(prog->bodyFatForm, "btnCalculate")->click();
  ASSERT_TRUE(Messages().isEmpty());
  EXPECT_EQ(Text("T_Freq"), "50000");
  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  const QString stamp = FileStamp(sim.clock.LocalNow());
  w->PCAPTEST->click();
  EXPECT_EQ(Warnings(), QStringList{RunFullScaleText(kIqFullScale, "Q", 100, 100)});
  for (const char* box : {"T_RsDATA", "T_CsDATA", "T_RpDATA", "T_CpDATA", "T_YDATA_2", "T_Theta_2", "T_Theta_Dut", "T_Zm"})
    EXPECT_EQ(Text(box), "") << box;
  EXPECT_FALSE(Text("T_QDATA_2").isEmpty());  // the reading itself is shown
  const QStringList lines = LogLines("AC" + stamp + ".CSV");
  ASSERT_EQ(lines.size(), 1 + 100);
  const QStringList row = lines[1].split(',');
  ASSERT_EQ(row.size(), 38);
  for (int cell : {4, 5, 6, 7, 28, 31, 34, 35}) EXPECT_EQ(row[cell], "") << cell;  // Rs .. Cp, Y2, Theta2, DUT, Zm
  EXPECT_EQ(row[3], "50000");
  EXPECT_EQ(Text("T_Freq"), "50000");

  // Set back to 1 kHz, as the README says: the figures come back.
  GeneratorAt1kHz(*prog);
  EXPECT_EQ(Text("T_Freq"), "1000");
  w->Pcalculate->click();
  w->PCAPTEST->click();
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_NEAR(Number("T_RpDATA"), 10000, 2);
}

// A gain that saturates the ADC: the DC calibration is refused and the one in force
// stays; CAP TEST then asks for a calibration at the gain in force.
TEST_F(IqSetUp, ADcCalibrationAtASaturatingGainIsRefused) {
  ShortRuns();
  w->rbDCMode->setChecked(true);
  w->Pcalculate->click();
  ASSERT_TRUE(Messages().isEmpty());
  const QString resd = Text("edtDCResd"), adc1 = Text("edtADC1");
  // x16: 1.2 V x 1000 / 5,122 ohm x 16 = 3.7 V, beyond the 2.4 V reference.
  Choose(Combo(prog->ADCForm, "TXAD1GN"), 6);
  w->Pcalculate->click();
  EXPECT_EQ(Warnings(), QStringList{CalibrationFullScaleText(kAdcFullScale, "DC")});
  EXPECT_EQ(Text("edtDCResd"), resd);
  EXPECT_EQ(Text("edtADC1"), adc1);
  w->PCAPTEST->click();
  EXPECT_EQ(Warnings(), QStringList{MovedSinceCalculateText({"the ADC's gain (AD1GN)"}, false)});
}

// A run that measured nothing shows no figure: not the earlier run's.
TEST_F(IqSetUp, ARunThatMeasuredNothingShowsNoEarlierFigure) {
  ShortRuns();
  w->rbACMode->setChecked(true);
  w->Pcalculate->click();
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  ASSERT_FALSE(Text("T_RpDATA").isEmpty());
  // The demodulator stuck at the first conversion of the next run.
  sim.board.Arm(FirmwareFault::IqBusy, FaultSpan::StuckFromNow());
  w->PCAPTEST->click();
  sim.board.ClearFaults();
  EXPECT_EQ(Warnings(), QStringList{kIqConversionFailed});
  for (const QString& box : AcRunBoxes()) EXPECT_EQ(Text(box), "") << box.toStdString();

  // A DC run of 1 s whose stream brings no sample.
  w->rbDCMode->setChecked(true);
  w->Pcalculate->click();
  w->PCAPTEST->click();
  ASSERT_TRUE(Messages().isEmpty());
  ASSERT_FALSE(Text("edtDCOhm").isEmpty());
  w->rbDCTime->setChecked(true);
  List("cbDCTime")->setCurrentIndex(0);
  sim.board.pollCount = [](uint64_t) { return 0; };
  w->PCAPTEST->click();
  sim.board.pollCount = nullptr;
  EXPECT_EQ(Warnings(), QStringList{"DC run ended with no row: the ADC stream brought no sample to measure"});
  EXPECT_EQ(Text("edtADC2"), "");
  EXPECT_EQ(Text("edtDCOhm"), "");
}

// A board that holds a set-up of its own, read by the program or not: the shipped
// lists and every panel's field write change only the bits they write.
TEST_F(IqSetUp, FieldWritesKeepEveryOtherBitTheBoardHolds) {
  // Non-power-on bits: 0Ch ADC, reference, LDO and op-amps on; 0Dh the generator's
  // phase bits; 10h PGA and LDOM; 11h OSR1 ADC_CK / 4000 and an offset; 20h OP2's
  // switches; 3Eh the clock's MEAS and OSCRUN bits.
  const std::pair<int, uint8_t> own[] = {{0x0C, 0xF4}, {0x0D, 0x6C}, {0x10, 0x43},
                                         {0x11, 0x29}, {0x20, 0xF0}, {0x3E, 0x59}};
  const auto start = [&] {
    StopProgram();
    PowerOnMx7406(sim.board.chip);
    Start();
    QuietReadings();
    ShortRuns();
  };
  // The fields each write may change: the lists' I/Q mode bits of 0Dh and the panels'.
  struct Write {
    const char* what;
    std::function<void()> make;
    int address;
    uint8_t field;
  };
  const Write writes[] = {
      {"the ADC panel's gain", [&] { Choose(Combo(prog->ADCForm, "TXAD1GN"), 2); }, 0x10, 0x1C},
      {"the ADC panel's OSR1", [&] { Choose(Combo(prog->ADCForm, "TXOSR1"), 3); }, 0x11, 0x0F},
      {"the op-amp panel's feedback", [&] { Choose(Combo(prog->OPForm, "cmbRfb2"), 2); }, 0x20, 0x03},
      {"the generator's clock", [&] { Choose(Combo(prog->WaveGenForm, "CLK_ComboBox"), 1); }, 0x3E, 0x60},
      {"the generator's divider", [&] { Choose(Combo(prog->WaveGenForm, "CLKD_ComboBox"), 4); }, 0x0D, 0x0E},
  };
  for (bool readChip : {false, true}) {
    SCOPED_TRACE(readChip ? "after Read Chip" : "without Read Chip");
    start();
    for (auto [a, v] : own) sim.board.chip.Poke(a, v);
    if (readChip) Click("Menu_ReadChip");
    auto held = [&] {
      std::vector<uint8_t> h;
      for (auto [a, v] : own) h.push_back(Chip(a));
      return h;
    };
    const std::vector<uint8_t> before = held();
    // Every list of the definition: AC0, AC1, DC, DC1 and CAP TEST's AC, DC, DC1.
    for (const char* mode : {"rbACDCMode", "rbDCACMode2"}) {
      Radio(mode)->setChecked(true);
      w->Pcalculate->click();
      w->PCAPTEST->click();
      EXPECT_TRUE(Messages().isEmpty()) << mode;
    }
    std::vector<uint8_t> after = held();
    for (size_t k = 0; k < after.size(); ++k) {
      // The lists write 0Dh's I/Q mode bits 7 and 0 alone.
      const uint8_t written = own[k].first == 0x0D ? 0x81 : 0x00;
      EXPECT_EQ(after[k] & ~written, before[k] & ~written) << std::hex << own[k].first;
    }
    for (const Write& wr : writes) {
      const uint8_t was = Chip(wr.address);
      wr.make();
      EXPECT_NE(Chip(wr.address), was) << wr.what;
      EXPECT_EQ(Chip(wr.address) & ~wr.field, was & ~wr.field) << wr.what;
    }
  }
}

}  // namespace
