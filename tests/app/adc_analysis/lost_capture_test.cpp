// Captures whose board is lost at their first poll, after a good capture, on a Program
// with the simulated board: the stream capture, the I/Q capture and the interleaved
// capture end with "Read Error !!!!!", show no figure and leave no figure in the
// channel records or the CSV file, neither zeros nor the good capture's. A capture
// cut later still shows the figures of the samples that came. Its chart, block
// averaging and EKG labels show nothing of the good capture either.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <qcustomplot.h>
#include <string>
#include <vector>

#include "adc_analysis/analysis_window.h"
#include "analysis_program_fixture.h"
#include "link/mx_up.h"
#include "shell/main_panel.h"
#include "support/board_faults.h"

namespace {

// The raw word a capture decodes to v (positive words are halved).
uint32_t AdcWord(int v) { return static_cast<uint32_t>(2 * v) & 0xFFFFFF; }

// The ways a board is lost at a command, each armed at the k-th command from now.
struct LostAt {
  const char* name;
  std::function<void(SimBoard&, int k)> arm;
};

std::vector<LostAt> LinkLosses() {
  std::vector<LostAt> kinds;
  for (BoardFault f : {BoardFault::FailedTransfer, BoardFault::EmptyReply, BoardFault::Silent,
                       BoardFault::LateReply, BoardFault::Unplugged})
    kinds.push_back({FaultName(f), [f](SimBoard& b, int k) { FaultReplyOf(b, k, f); }});
  // A board that stays connected but from then on answers with its count byte alone.
  kinds.push_back({"replies cut to one byte", [](SimBoard& b, int k) {
                     b.Arm(BoardFault::ShortReply, {.after = k - 1, .count = FaultSpan::UntilCleared, .bytes = 1});
                   }});
  return kinds;
}

QString Fixed2(double v) { return QString::number(v, 'f', 2); }

// The figure row of values at 23 bits, 2.4 V and gain 1, as the window shows it:
// ENOB, noise-free bits, average, Vp-p and RMS noise in nV.
QStringList FigureRow(const std::vector<double>& v) {
  double mean = 0, squares = 0;
  for (double x : v) mean += x / v.size();
  for (double x : v) squares += (x - mean) * (x - mean);
  const double sigma = std::sqrt(squares / v.size());
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const double vpp = std::max(1.0, std::round(*hi) - std::round(*lo));
  const double lsbNv = 2.4e9 / std::ldexp(1.0, 22);
  return {Fixed2(sigma > 0 ? std::min(23 - std::log2(sigma), 24.0) : 24), Fixed2(sigma > 0 ? 23 - std::log2(vpp) : 23),
          Fixed2(mean), Fixed2(vpp * lsbNv), Fixed2(sigma * lsbNv)};
}

// Nine samples of the stream 100, 104, ... from its 14th sample on: five of 104, four of 100.
QStringList NineSampleRow() { return FigureRow({104, 100, 104, 100, 104, 100, 104, 100, 104}); }

class LostCapture : public AnalysisProgramTest {
protected:
  // The board back, connected, with its log empty.
  void Reconnect() {
    sim.board.ClearFaults();
    Click("USBScan");
    ASSERT_EQ(prog->MainPanel->StatusBar1->Text(0), "USB On Line");
    Click("Menu_ReadChip");
    sim.board.ClearLog();
  }

  // Stream values by sample number from the next capture's first sample on.
  void Stream(std::function<int(uint64_t)> v) {
    sim.board.samplesPerPoll = 11;
    sim.board.streamSource = [v = std::move(v), first = std::optional<uint64_t>()](uint64_t n) mutable {
      if (!first) first = n;
      return static_cast<int32_t>(AdcWord(v(n - *first)));
    };
  }

  QStringList Row(bool adq = false) const {
    if (adq) return {w->TXENOB_ADQ->text(), w->TXNFREE_ADQ->text(), w->TXOffset_ADQ->text(), w->TXVPP_ADQ->text(),
                     w->TXNrms_ADQ->text()};
    return {w->TXENOB->text(), w->TXNFREE->text(), w->TXOffset->text(), w->TXVPP->text(), w->TXNrms->text()};
  }

  // Channel c's record holds no figure at all.
  void ExpectNoFigures(int c) const {
    for (int f = 0; f < FigureCount; ++f)
      EXPECT_FALSE(IsFigure(prog->G.Channels[c].ChannelResults[f])) << "channel " << c << " figure " << f;
  }

  // The k-th packet of the capture (1-based), as text.
  std::string PacketAt(int k) const {
    const std::vector<Bytes> sent = Sent();
    return k <= static_cast<int>(sent.size()) ? PacketText(sent[k - 1]) : std::string();
  }

  QString SavedCsv(const QString& name) {
    sim.dialogs.saveAnswers = {Path(name)};
    w->SaveData->click();
    return QString::fromLatin1(ReadFile(name));
  }

  QString Status() const { return prog->MainPanel->StatusBar1->Text(2); }
};

const QString kFigureTitles = "Average,VPP(nV),RMS Noise(nV),Enob,VPP(Count),RMS Noise(Count),Noise Free";

// Register 2 twice, the stream start and its write of the interrupt enables, then the
// first poll.
constexpr int kFirstAdcPoll = 5;

TEST_F(LostCapture, AdcCaptureLostAtItsFirstPollShowsAndStoresNoFigures) {
  for (const LostAt& lost : LinkLosses()) {
    SCOPED_TRACE(lost.name);
    Reconnect();
    Stream([](uint64_t i) { return i % 2 ? 104 : 100; });
    w->CatchADC->click();
    ASSERT_EQ(Row(), (QStringList{"22.00", "21.00", "102.00", "2288.82", "1144.41"}));
    ASSERT_TRUE(IsFigure(prog->G.Channels[0].ChannelResults[FigureIndex(Figure::Enob)]));

    Reconnect();
    lost.arm(sim.board, kFirstAdcPoll);
    w->CatchADC->click();
    EXPECT_EQ(PacketAt(kFirstAdcPoll).substr(0, 5), "C4 04");
    EXPECT_EQ(Status(), "Read Error !!!!!");
    EXPECT_EQ(prog->G.SampleCount, 0);
    EXPECT_EQ(Row(), QStringList(5));
    EXPECT_EQ(w->TXVRMS->text(), "");
    ExpectNoFigures(0);
    EXPECT_EQ(SavedCsv("adc.csv"), "ADC DATA," + kFigureTitles + "\r\n");
    EXPECT_TRUE(w->st.CaptureIdle);
    EXPECT_TRUE(w->CatchADC->isEnabled());
  }
}

// Lost at the third poll: the second poll's 9 samples (after the 13 dropped), five of
// 104 and four of 100, give their figures.
TEST_F(LostCapture, AdcCaptureCutLaterShowsTheFiguresOfWhatCame) {
  const double mean = (5 * 104 + 4 * 100) / 9.0;
  const double sigma = std::sqrt((5 * std::pow(104 - mean, 2) + 4 * std::pow(100 - mean, 2)) / 9);
  const QStringList expected = NineSampleRow();
  ASSERT_EQ(expected[0], "22.01");
  for (const LostAt& lost : LinkLosses()) {
    SCOPED_TRACE(lost.name);
    Reconnect();
    Stream([](uint64_t i) { return i % 2 ? 104 : 100; });
    lost.arm(sim.board, kFirstAdcPoll + 2);
    w->CatchADC->click();
    EXPECT_EQ(Status(), "Read Error !!!!!");
    ASSERT_EQ(prog->G.SampleCount, 9);
    EXPECT_EQ(Row(), expected);
    EXPECT_NEAR(prog->G.Channels[0].ChannelResults[FigureIndex(Figure::RmsCount)], sigma, 1e-9);
    EXPECT_NEAR(prog->G.Channels[0].ChannelResults[FigureIndex(Figure::Average)], mean, 1e-9);
  }
}

TEST_F(LostCapture, IqCaptureWithNoConversionShowsAndStoresNoFigures) {
  w->NPointIndex->setCurrentIndex(0);
  emit w->NPointIndex->activated(0);
  w->ChangeADI->setChecked(true);
  sim.board.iqSource = [](uint64_t n) {
    return std::pair<uint32_t, uint32_t>(AdcWord(n % 2 ? 11 : 10), AdcWord(n % 2 ? -6 : -4));
  };
  // Register 2 twice, the first conversion's start, then the first poll of its done bit.
  constexpr int firstPoll = 4;
  for (const LostAt& lost : LinkLosses()) {
    SCOPED_TRACE(lost.name);
    Reconnect();
    ChipHolds(13, 0x81);
    w->CatchADC->click();
    ASSERT_EQ(prog->G.IQSampleCount, 32);
    ASSERT_EQ(Row(), (QStringList{"24.00", "23.00", "10.50", "572.20", "286.10"}));
    ASSERT_EQ(Row(true), (QStringList{"23.00", "22.00", "-5.00", "1144.41", "572.20"}));

    Reconnect();
    lost.arm(sim.board, firstPoll);
    w->CatchADC->click();
    EXPECT_EQ(PacketAt(firstPoll), "R 0F 1");
    EXPECT_EQ(Status(), "Read Error !!!!!");
    EXPECT_EQ(prog->G.IQSampleCount, 0);
    EXPECT_EQ(Row(), QStringList(5));
    EXPECT_EQ(Row(true), QStringList(5));
    ExpectNoFigures(1);
    ExpectNoFigures(2);
    // The file names the figures and leaves their cells empty.
    const QStringList lines = SavedCsv("iq.csv").split("\r\n");
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "ADI DATA,,ADQ DATA,,,," + kFigureTitles);
    EXPECT_EQ(lines[1], ",,,,,ADI,,,,,,,");
    EXPECT_EQ(lines[2], ",,,,,ADQ,,,,,,,");
  }
}

TEST_F(LostCapture, InterleavedCaptureWithNoPairShowsAndStoresNoFigures) {
  sim.board.temperatureWord = 0x1234;
  // The stream start and the interrupt enables, then the first poll (register 2 is
  // not written).
  constexpr int firstPoll = 3;
  for (const LostAt& lost : LinkLosses()) {
    SCOPED_TRACE(lost.name);
    Reconnect();
    sim.board.streamSource = [](uint64_t) { return 0x001000; };
    w->BADC->click();
    ASSERT_GE(prog->G.SampleCount, 64);
    ASSERT_EQ(Row(), (QStringList{"24.00", "23.00", "2048.00", "572.20", "0.00"}));

    Reconnect();
    lost.arm(sim.board, firstPoll);
    EXPECT_TRUE(ClickAndStopAfter(w->BADC, 30'000'000));
    EXPECT_EQ(PacketAt(firstPoll).substr(0, 5), "C4 04");
    EXPECT_EQ(Status(), "Read Error !!!!!");
    EXPECT_EQ(prog->G.SampleCount, 0);
    EXPECT_EQ(Row(), QStringList(5));
    EXPECT_EQ(w->TXVRMS->text(), "");
    ExpectNoFigures(0);
    EXPECT_TRUE(w->st.CaptureIdle);
  }
}

// A capture in ADC or I/Q mode, after a good one, whose board is pulled out at its
// first poll or at its third (ADC: the second poll's nine samples kept; I/Q: three
// pairs). Every redraw and "Avr. Times" show only what this capture holds: no point of
// the good capture, no zeros in the place of values that never came. With no whole
// block of 16 the records and the file hold no figure; back at 1 what came returns.
struct LostOrCut {
  const char* name;
  bool iq;
  int faultAt;  // the command at which the board goes
  int held;     // samples or pairs kept
};
void PrintTo(const LostOrCut& c, std::ostream* os) { *os << c.name; }

class LostOrCutCapture : public LostCapture, public testing::WithParamInterface<LostOrCut> {
protected:
  void SetUp() override {
    LostCapture::SetUp();
    if (!GetParam().iq) return;
    w->NPointIndex->setCurrentIndex(0);  // 32 pairs
    emit w->NPointIndex->activated(0);
    w->ChangeADI->setChecked(true);
  }
  // I 10, 11, 10, ... and Q -4, -6, -4, ... from the next capture's first conversion.
  void IqStream() {
    sim.board.iqSource = [first = std::optional<uint64_t>()](uint64_t n) mutable {
      if (!first) first = n;
      const bool odd = (n - *first) % 2;
      return std::pair<uint32_t, uint32_t>(AdcWord(odd ? 11 : 10), AdcWord(odd ? -6 : -4));
    };
  }
  void Capture() {
    if (GetParam().iq) {
      IqStream();
      ChipHolds(13, 0x81);
    } else {
      Stream([](uint64_t i) { return i % 2 ? 104 : 100; });
    }
    w->CatchADC->click();
  }
  int Points() const { return static_cast<int>(w->Series1->data()->size()); }
  void Average(int index) {
    w->CMAVR->setCurrentIndex(index);
    emit w->CMAVR->activated(index);
  }
};

TEST_P(LostOrCutCapture, ShowsOnlyWhatItHolds) {
  const LostOrCut& c = GetParam();
  const QStringList adcOrAdi = c.iq ? FigureRow({10, 11, 10}) : NineSampleRow();
  const QStringList adq = FigureRow({-4, -6, -4});
  Capture();
  ASSERT_EQ(c.iq ? prog->G.IQSampleCount : prog->G.SampleCount, c.iq ? 32 : 64);

  Reconnect();
  FaultReplyOf(sim.board, c.faultAt, BoardFault::Unplugged);
  Capture();
  EXPECT_EQ(PacketAt(c.faultAt).substr(0, 5), c.iq ? "R 0F " : "C4 04");
  EXPECT_EQ(Status(), "Read Error !!!!!");
  ASSERT_EQ(c.iq ? prog->G.IQSampleCount : prog->G.SampleCount, c.held);
  EXPECT_EQ(Row(), c.held ? adcOrAdi : QStringList(5));
  if (c.iq) {
    EXPECT_EQ(Row(true), c.held ? adq : QStringList(5));
  }

  // The chart: this capture's values, then no moving sum (too few values, or none
  // formed in I/Q mode), then the values again.
  w->ShowChart->click();
  EXPECT_EQ(Points(), c.held);
  if (c.iq) {
    EXPECT_EQ(w->Series2->data()->size(), c.held);
  }
  w->FTChange->click();
  EXPECT_EQ(Points(), 0);
  w->FTChange->click();
  EXPECT_EQ(Points(), c.held);
  // The I/Q switch: the other mode holds no capture; back, this one's values (after
  // a capture of nine, the largest power of two not above it, as averaging counts).
  w->ChangeADI->setChecked(!c.iq);
  EXPECT_EQ(Points(), 0);
  w->ChangeADI->setChecked(c.iq);
  EXPECT_EQ(Points(), c.iq || c.held == 0 ? c.held : 8);
  w->ShowChart->click();

  // Blocks of 16: not one whole block, no figure anywhere.
  Average(4);
  EXPECT_EQ(Row(), QStringList(5));
  EXPECT_EQ(w->TXVRMS->text(), "");
  const QStringList lines = SavedCsv("after.csv").split("\r\n");
  if (c.iq) {
    EXPECT_EQ(Row(true), QStringList(5));
    ExpectNoFigures(1);
    ExpectNoFigures(2);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], ",,,,,ADI,,,,,,,");
    EXPECT_EQ(lines[2], ",,,,,ADQ,,,,,,,");
  } else {
    ExpectNoFigures(0);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], c.held ? "104.00,,,,,,," : "");
  }

  // Back at 1: the figures of what came, on screen and in the records.
  Average(0);
  EXPECT_EQ(Row(), c.held ? adcOrAdi : QStringList(5));
  if (c.iq) {
    EXPECT_EQ(Row(true), c.held ? adq : QStringList(5));
  }
  const double average = prog->G.Channels[c.iq ? 1 : 0].ChannelResults[FigureIndex(Figure::Average)];
  EXPECT_EQ(IsFigure(average), c.held > 0);
}

// ADC: register 2 twice, the stream start, its write of 01h, then the polls. I/Q:
// register 2 twice, then four commands a conversion, the second its first poll.
INSTANTIATE_TEST_SUITE_P(, LostOrCutCapture,
                         testing::Values(LostOrCut{"AdcLostAtTheFirstPoll", false, kFirstAdcPoll, 0},
                                         LostOrCut{"AdcCutAtTheThirdPoll", false, kFirstAdcPoll + 2, 9},
                                         LostOrCut{"IqLostAtTheFirstPoll", true, 4, 0},
                                         LostOrCut{"IqCutAtTheFourthConversion", true, 4 + 3 * 4, 3}),
                         [](const testing::TestParamInfo<LostOrCut>& i) { return std::string(i.param.name); });

// An EKG capture that got no sample shows the beat labels without a value.
TEST_F(LostCapture, EkgCaptureWithNoSampleShowsNoBeatValue) {
  w->cbEKG->setChecked(true);
  Stream([](uint64_t) { return 1000; });
  w->CatchADC->click();
  ASSERT_EQ(w->labHR->text(), "HR : 0.0000");  // 64 samples, no beat

  Reconnect();
  FaultReplyOf(sim.board, kFirstAdcPoll, BoardFault::Unplugged);
  w->CatchADC->click();
  EXPECT_EQ(Status(), "Read Error !!!!!");
  ASSERT_EQ(prog->G.SampleCount, 0);
  EXPECT_EQ((QStringList{w->labHR->text(), w->labSDDN->text(), w->labNN50->text(), w->labPNN50->text()}),
            (QStringList{"HR : ", "SDDN : ", "NN50 : ", "PNN50 : "}));
  for (QLabel* l : {w->labHR, w->labSDDN, w->labNN50, w->labPNN50}) EXPECT_FALSE(l->isHidden());
}

}  // namespace
