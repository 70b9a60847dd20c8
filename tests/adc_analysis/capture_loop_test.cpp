/*
 * Tests CatchACDCOM, which writes the chip's registers over the link to the simulated board,
 * starts a stream or I/Q conversions, polls, stops and stores the samples and figures; WaitTRIGER
 * is tested too. LinkFixture advances the fake clock by 1 ms on each round of messages and then
 * runs onPump. The tests use onPump to stand in for a second click on the capture button or to
 * record flags during the capture. Packets are checked by counting the logged ones that begin with
 * given bytes.
 */
#include <gtest/gtest.h>

#include "adc_analysis/capture_loop.h"
#include "adc_analysis/stream_capture.h"
#include "analysis_fixture.h"
#include "common/errors.h"

namespace {

using CaptureLoopTest = LinkFixture;

// These are the first bytes of the logged host-to-board packets that the tests count.
const std::vector<uint8_t> kWriteReg2 = {0xC4, 0x00, 0xA0, 0x02, 0x01};
const std::vector<uint8_t> kStart3 = {0xC4, 0x02, 0x03};
const std::vector<uint8_t> kPoll = {0xC4, 0x04};
const std::vector<uint8_t> kStop = {0xC4, 0x03, 0x01};
const std::vector<uint8_t> kIqStart = {0xC4, 0x00, 0xA0, 0x0F, 0x01};
const std::vector<uint8_t> kIqResults = {0xC4, 0x01, 0xA0, 0x06, 0x06};

// The base request: reference text 2.4 and mode 3. Each test changes a copy of it.
CaptureRequest Adc() {
  CaptureRequest r;
  r.RefText = "2.4";
  r.Mode = 3;
  return r;
}

TEST_F(CaptureLoopTest, AdcCaptureRunsTheStreamAndStoresTheFigures) {
  st.AdcCaptureFlag = true;
  // Register 2 is written twice during the capture, yet the chip still holds 0x5A afterwards.
  ChipHolds(2, 0x5A);
  // The stream repeats the values 100, 101, 102, so every figure is easy to predict.
  sim.board.streamSource = [](uint64_t n) { return static_cast<int32_t>(AdcWord(100 + n % 3)); };
  CaptureRequest req = Adc();
  req.LiveChart = true;
  std::vector<uint8_t> live;
  // Records LiveChartFlag on each round, which shows that the flag stays set for the whole polling
  // and is cleared at the end.
  onPump = [&] { live.push_back(g.LiveChartFlag); };

  CaptureOutcome out = CatchACDCOM(up, st, req, hooks);

  EXPECT_TRUE(out.Completed);
  EXPECT_EQ(CountSent(kWriteReg2), 2);
  EXPECT_EQ(sim.board.chip.Peek(2), 0x5A);
  EXPECT_EQ(CountSent(kStart3), 1);
  // 84 samples over 4 polls means 21 per poll; sample 13, the first kept, is 100 + 13 % 3 = 101.
  EXPECT_EQ(CountSent(kPoll), 4);  // 84 samples: 13 dropped, 71 kept
  EXPECT_EQ(CountSent(kStop), 1);
  EXPECT_FALSE(sim.board.streaming);
  EXPECT_EQ(g.SampleCount, 71);
  EXPECT_EQ(st.LastCount, 71);
  EXPECT_EQ(st.MemoryF.Text(0), "101");  // stream sample 13
  EXPECT_GE(st.CaptureMs, 40);
  EXPECT_EQ(status, std::vector<QString>{kReadComplete});
  // The gauge is shown at 0 when the capture starts, and -1 marks it hidden.
  EXPECT_EQ(gauge, (std::vector<int>{0, -1}));
  EXPECT_EQ(live, std::vector<uint8_t>(4, 1));
  EXPECT_EQ(g.LiveChartFlag, 0);
  EXPECT_TRUE(st.CaptureIdle);
  ASSERT_EQ(out.Figures.Count, 1);
  // The 71 kept samples cycle from 101, so their mean is about 101.
  EXPECT_NEAR(g.Channels[0].ChannelResults[0], 101, 0.05);
  EXPECT_EQ(g.Channels[0].ChannelResults[4], 2);  // 100 .. 102
  EXPECT_FALSE(out.Ekg);
}

TEST_F(CaptureLoopTest, BoardWithoutSamplesTimesOutAfterTenSeconds) {
  for (bool unplugged : {false, true}) {
    st.LastCount = 5;
    // The stale figures and LastCount 5 show that a timeout clears the figures but keeps the
    // count.
    g.Channels[0].ChannelResults.fill(7);  // an earlier capture's figures
    status.clear();
    // With no samples in any poll, only the ten-second timeout ends the capture. It must end
    // within 100 ms of fake time past the limit.
    sim.board.samplesPerPoll = 0;
    if (unplugged) sim.board.UnplugAll();
    const int64_t t0 = sim.clock.SteadyUs();
    CaptureOutcome out = CatchACDCOM(up, st, Adc(), hooks);
    const int64_t waited = sim.clock.SteadyUs() - t0;
    EXPECT_FALSE(out.Completed);
    EXPECT_GT(waited, CaptureTimeoutUs);
    EXPECT_LT(waited, CaptureTimeoutUs + 100'000);
    EXPECT_EQ(status, std::vector<QString>{kReadError});
    EXPECT_EQ(g.SampleCount, 0);
    EXPECT_EQ(st.LastCount, 5);
    EXPECT_TRUE(st.CaptureIdle);
    // No value, no figure: none is stored, nor is the earlier capture's left.
    ASSERT_EQ(out.Figures.Count, 1);
    for (int f = 0; f < FigureCount; ++f) {
      EXPECT_FALSE(IsFigure(g.Channels[0].ChannelResults[f])) << f;
      EXPECT_FALSE(IsFigure(out.Figures.Channel[0].Values[f])) << f;
    }
    EXPECT_FALSE(IsFigure(out.Figures.Vrms.value()));
  }
  EXPECT_EQ(CountSent(kStop), 1);  // the unplugged board got none
}

TEST_F(CaptureLoopTest, StopRequestEndsTheCapture) {
  st.AdcCaptureFlag = true;
  st.LastCount = 7;
  sim.board.streamSource = [](uint64_t) { return static_cast<int32_t>(AdcWord(50)); };
  onPump = [&] {
    // Stopping after the second round leaves two polls: 42 samples, less the 13 dropped, gives 29.
    // The figures are still computed from those 29, but LastCount and the status show a failed
    // capture.
    if (pumps == 2) st.CaptureIdle = true;  // the second click on the capture button
  };
  CaptureOutcome out = CatchACDCOM(up, st, Adc(), hooks);
  EXPECT_FALSE(out.Completed);
  EXPECT_EQ(CountSent(kPoll), 2);
  EXPECT_EQ(CountSent(kStop), 1);
  EXPECT_EQ(g.SampleCount, 29);
  EXPECT_EQ(st.LastCount, 7);
  EXPECT_EQ(status, std::vector<QString>{kReadError});
  EXPECT_DOUBLE_EQ(g.Channels[0].ChannelResults[0], 50);  // the mean of the kept samples
}

TEST_F(CaptureLoopTest, EkgCaptureGivesBeatStatistics) {
  st.AdcCaptureFlag = true;
  g.NPoints = 2048;
  EcgPulseTrain train;
  // The first peak is offset by the dropped samples so that it lands at kept index 150. The filter
  // delays it by 5, to 155 in EkgValues.
  train.firstPeak = 150 + AdcStreamCapture::DroppedSamples;
  train.intervals = {240};
  sim.board.streamSource = train.Source();
  CaptureRequest req = Adc();
  req.Ekg = EkgParameters{};
  req.EkgStatistics = true;
  CaptureOutcome out = CatchACDCOM(up, st, req, hooks);
  ASSERT_TRUE(out.Completed);
  ASSERT_TRUE(out.Ekg);
  EXPECT_EQ(out.Ekg->HR, "HR : 500.0000");
  EXPECT_EQ(out.Ekg->Beats, 8);
  EXPECT_EQ(st.EkgValues[19], 0);
  EXPECT_GT(st.EkgValues[155], 1000);  // the filtered R wave
}

TEST_F(CaptureLoopTest, ErrorInTheEkgStatisticsLeavesTheStreamStopped) {
  st.AdcCaptureFlag = true;
  CaptureRequest req = Adc();
  req.Ekg = EkgParameters{};
  // A rate of 0 makes the statistics throw EMathError. The checks below show that the stream is
  // still stopped, the capture marked idle, the live chart flag cleared and the gauge hidden.
  req.Ekg->Sps = 0;
  req.EkgStatistics = true;
  req.LiveChart = true;
  EXPECT_THROW(CatchACDCOM(up, st, req, hooks), EMathError);
  EXPECT_EQ(CountSent(kStop), 1);
  EXPECT_TRUE(st.CaptureIdle);
  EXPECT_EQ(g.LiveChartFlag, 0);
  EXPECT_EQ(gauge.back(), -1);
}

TEST_F(CaptureLoopTest, IqModeNeedsDgcon1Bits7And0) {
  // DGCON1 (register 13) holding only bit 7 or only bit 0 is refused with a warning. No I/Q
  // conversion is started and the channel 1 record is kept, though register 2 is still written
  // twice on each attempt.
  for (uint8_t dgcon : {0x80, 0x01}) {
    ChipHolds(13, dgcon);
    g.Channels[1].ChannelResults[0] = 3;
    CaptureRequest req = Adc();
    req.IqMode = true;
    CaptureOutcome out = CatchACDCOM(up, st, req, hooks);
    EXPECT_FALSE(out.Completed);
    EXPECT_EQ(out.Figures.Count, 0);
    EXPECT_EQ(g.Channels[1].ChannelResults[0], 3);
  }
  EXPECT_EQ(warnings, (std::vector<QString>{kDgconError, kDgconError}));
  EXPECT_EQ(CountSent(kWriteReg2), 4);
  EXPECT_EQ(CountSent(kIqStart), 0);
}

TEST_F(CaptureLoopTest, IqCaptureStoresPairsInTheGrid) {
  g.NPoints = 32;
  ChipHolds(2, 0x00);
  ChipHolds(13, 0x81);
  // IqBusy on the next two reads delays the first conversion, yet every pair is still stored.
  sim.board.chip.SetMask(15, 0xFF);  // a chip that keeps the other bits of 0Fh
  ChipHolds(15, 0x10);
  sim.board.Arm(FirmwareFault::IqBusy, FaultSpan::FromNowOn({.reads = 2}));
  // I = k + 0.5, Q = -(k + 1) / 2.
  sim.board.iqSource = [](uint64_t k) {
    return std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(2 * k + 1), (0x1000000 - (k + 1)) & 0xFFFFFF);
  };
  CaptureRequest req = Adc();
  req.IqMode = true;
  CaptureOutcome out = CatchACDCOM(up, st, req, hooks);

  EXPECT_TRUE(out.Completed);
  EXPECT_EQ(g.IQSampleCount, 32);
  EXPECT_EQ(st.LastCount, 32);
  EXPECT_EQ(CountSent(kIqStart), 32);
  // Byte 7 is 0x14, which is the 0x10 the chip holds with 0x04 set as well.
  EXPECT_EQ(sim.board.Sent()[2][7], 0x14);  // after the two writes of register 2
  EXPECT_EQ(CountSent({0xC4, 0x01, 0xA0, 0x0F, 0x01}), 3 * 32);
  EXPECT_EQ(CountSent(kIqResults), 32);
  EXPECT_EQ(g.Channels[0].RegShadow[15], 0x10);  // the shadow never shows the start bit
  // The grid holds 16 values a row in columns 1 to 16: rows 1 and 2 for I, rows 3 and 4 for Q.
  // Cell (16, 2) is pair 31, where I = 31.5; cell (16, 4) is that pair's Q, -32 / 2 = -16.
  EXPECT_EQ(st.MemoryF.RowCount(), 5);
  EXPECT_EQ(st.MemoryF.CellText(0, 1), "ADI:0000");
  EXPECT_EQ(st.MemoryF.CellText(0, 4), "ADQ:0001");
  EXPECT_EQ(st.MemoryF.CellText(1, 1), "0.5");
  EXPECT_EQ(st.MemoryF.CellText(16, 2), "31.5");
  EXPECT_EQ(st.MemoryF.CellText(1, 3), "-0.5");
  EXPECT_EQ(st.MemoryF.CellText(16, 4), "-16");
  // The mean of k + 0.5 for k = 0 to 31 is 16. The mean of -(k+1)/2 is -16.5 / 2 = -8.25.
  EXPECT_DOUBLE_EQ(st.AdiMean, 16);
  EXPECT_EQ(gauge.back(), 100);
  EXPECT_EQ(status, std::vector<QString>{kReadComplete});
  ASSERT_EQ(out.Figures.Count, 2);
  EXPECT_DOUBLE_EQ(g.Channels[1].ChannelResults[0], 16);
  EXPECT_DOUBLE_EQ(g.Channels[2].ChannelResults[0], -8.25);
  EXPECT_EQ(g.Channels[1].ChannelResults[4], 32);  // round(31.5) - round(0.5), ties to even
}

TEST_F(CaptureLoopTest, IqStopAfterTenPairsAndStuckConversion) {
  g.NPoints = 32;
  ChipHolds(13, 0x81);
  sim.board.iqSource = [](uint64_t) { return std::pair<uint32_t, uint32_t>(8, 4); };
  CaptureRequest req = Adc();
  req.IqMode = true;
  onPump = [&] {
    // The stop comes once ten pairs are stored; the means are still computed from those ten.
    if (g.IQSampleCount == 10) st.CaptureIdle = true;
  };
  CaptureOutcome out = CatchACDCOM(up, st, req, hooks);
  EXPECT_FALSE(out.Completed);
  EXPECT_EQ(st.LastCount, 10);
  EXPECT_DOUBLE_EQ(st.AdiMean, 4);
  EXPECT_DOUBLE_EQ(g.Channels[2].ChannelResults[0], 2);

  // A conversion that never ends ends the capture.
  onPump = nullptr;
  status.clear();
  sim.board.Arm(FirmwareFault::IqBusy, FaultSpan::StuckFromNow());
  out = CatchACDCOM(up, st, req, hooks);
  EXPECT_FALSE(out.Completed);
  EXPECT_EQ(g.IQSampleCount, 0);
  EXPECT_EQ(st.AdiMean, 0);
  EXPECT_EQ(status, std::vector<QString>{kReadError});
  EXPECT_TRUE(st.CaptureIdle);
}

TEST_F(CaptureLoopTest, WaitShowsTheSecondsField) {
  std::vector<QString> shown;
  auto record = [&](const QString& t) {
    if (shown.empty() || shown.back() != t) shown.push_back(t);
  };
  const int64_t t0 = sim.clock.SteadyUs();
  // The field shows whole seconds modulo 60, so a 75 s wait shows 0 to 59 and then 0 to 15: 76
  // distinct texts in a row.
  WaitTRIGER(sim.clock, 75, nullptr, record);
  EXPECT_GT(sim.clock.SteadyUs() - t0, 75'000'000);
  ASSERT_EQ(shown.size(), 76u);
  EXPECT_EQ(shown[59], "59");
  EXPECT_EQ(shown[60], "0");
  EXPECT_EQ(shown.back(), "15");

  int rounds = 0;
  // Even a zero wait runs at least one round of messages.
  WaitTRIGER(sim.clock, 0, [&] { ++rounds; }, nullptr);
  EXPECT_GE(rounds, 1);

  // A wait whose end is asked for in a round of messages ends after that round.
  bool ended = false;
  const int64_t t1 = sim.clock.SteadyUs();
  // The end condition is checked after each round, so the wait stops at 5 s, before its 60 s.
  WaitTRIGER(
      sim.clock, 60,
      [&] {
        if (sim.clock.SteadyUs() - t1 >= 5'000'000) ended = true;
      },
      nullptr, [&] { return ended; });
  EXPECT_GE(sim.clock.SteadyUs() - t1, 5'000'000);
  EXPECT_LT(sim.clock.SteadyUs() - t1, 5'100'000);
}

}  // namespace
