/*
 * Tests ReCalADC, which averages an ADC or I/Q capture in blocks of a given size, writes the block
 * means to the MemoryF grid and the channel figure records, and sets LastCount. The fixture fills
 * the capture buffers and counts directly, with no link. The cases are: a block size changed and
 * then set back to one, a last block that is not whole, rounding after the divisor, how I/Q values
 * are shown, an empty capture, and a capture with no whole block.
 */
#include <gtest/gtest.h>

#include "adc_analysis/block_averaging.h"
#include "analysis_fixture.h"

namespace {

class BlockAveragingTest : public ::testing::Test {
protected:
  // A finished ADC capture of the values s (before the divisor).
  void Captured(const std::vector<double>& s) {
    g.SampleCount = static_cast<int>(s.size());
    for (size_t k = 0; k < s.size(); ++k) st.CaptureSamples[k] = s[k];
  }
  void CapturedIq(const std::vector<double>& i, const std::vector<double>& q) {
    // IQSampleCount is taken from i alone, so q must be at least as long as i.
    g.IQSampleCount = static_cast<int>(i.size());
    for (size_t k = 0; k < i.size(); ++k) {
      st.AdiValues[k] = i[k];
      st.AdqValues[k] = q[k];
    }
  }
  // Bits and divisor come as a pair; SingleBlocksRoundDownAfterTheDivisor relies on 22 bits giving
  // divisor 2.
  FigureScale Scale(int bits = 23) { return MakeScale(bits, DivisorForBits(bits), 1.0, "2.4", false); }

  Globals g;
  AnalysisState st{g};
};

// On a ramp, block k of size b has mean k*b + (b-1)/2, so means are easy to trace: with b = 4 they
// are 1.5, 5.5, ..., 61.5.
std::vector<double> Ramp(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

TEST_F(BlockAveragingTest, BlocksOfFourThenBackToOne) {
  g.NPoints = 64;
  Captured(Ramp(64));
  FigureSet set = ReCalADC(st, Scale(), false, 4);
  ASSERT_EQ(set.Count, 1);
  EXPECT_EQ(st.LastCount, 16);
  EXPECT_EQ(st.MemoryF.Text(0), "1.50");   // mean of 0..3
  EXPECT_EQ(st.MemoryF.Text(15), "61.50");
  EXPECT_EQ(st.MemoryF.Text(16), "");
  EXPECT_EQ(st.WorkSamples[1], 5.5);
  EXPECT_EQ(st.WorkSamples[16], 0);
  // Here 31.5 is the mean of the 16 block means, and 60 is the span of the rounded means.
  const double* r = g.Channels[0].ChannelResults.data();
  EXPECT_DOUBLE_EQ(r[0], 31.5);
  EXPECT_EQ(r[4], 60);  // round(61.5) - round(1.5) = 62 - 2
  EXPECT_DOUBLE_EQ(static_cast<double>(st.SampleMean), 31.5);

  // With block size 1 the grid and WorkSamples hold the raw values again, and SampleCount is not
  // cut to the block count.
  ReCalADC(st, Scale(), false, 1);
  EXPECT_EQ(st.LastCount, 64);
  EXPECT_EQ(st.MemoryF.Text(63), "63");
  EXPECT_EQ(st.WorkSamples[63], 63);
  EXPECT_EQ(g.SampleCount, 64);
}

TEST_F(BlockAveragingTest, IncompleteBlockLeftOutAndPowerOfTwoCount) {
  g.NPoints = 64;
  // 67 samples in pairs give 33 whole pairs (the last is 64 and 65, mean 64.5), and sample 66 is
  // dropped. The ADC LastCount then falls to 32, while I/Q keeps 33.
  Captured(Ramp(67));
  ReCalADC(st, Scale(), false, 2);
  EXPECT_EQ(st.MemoryF.Text(32), "64.50");
  EXPECT_EQ(st.MemoryF.Text(33), "");
  EXPECT_EQ(st.LastCount, 32);  // largest power of two not above 33

  CapturedIq(Ramp(67), Ramp(67));
  ReCalADC(st, Scale(), true, 2);
  EXPECT_EQ(st.LastCount, 33);
}

TEST_F(BlockAveragingTest, SingleBlocksRoundDownAfterTheDivisor) {
  g.NPoints = 16;
  // With divisor 2 the values are -2.5, 2.5, -2 and 1.5. They are shown rounded down (-3, 2, -2),
  // and their mean is -0.5 / 4 = -0.125.
  Captured({-5, 5, -4, 3});
  ReCalADC(st, Scale(22), false, 1);  // divisor 2
  EXPECT_EQ(st.MemoryF.Text(0), "-3");
  EXPECT_EQ(st.MemoryF.Text(1), "2");
  EXPECT_EQ(st.MemoryF.Text(2), "-2");
  EXPECT_EQ(st.LastCount, 4);
  // Mean and deviation of s / 2: -2.5, 2.5, -2, 1.5.
  EXPECT_DOUBLE_EQ(g.Channels[0].ChannelResults[0], -0.125);
}

TEST_F(BlockAveragingTest, IqShowsIAsItIsAndQRoundedDown) {
  g.NPoints = 16;
  CapturedIq({2.5, 1, 2.5, 1}, {2.5, 1, 2.5, 1});
  FigureSet set = ReCalADC(st, Scale(), true, 1);
  ASSERT_EQ(set.Count, 2);
  EXPECT_EQ(st.MemoryF.Text(0), "2.5");
  EXPECT_EQ(st.MemoryF.Text(16), "2");
  EXPECT_EQ(st.MemoryF.Text(17), "1");
  EXPECT_DOUBLE_EQ(g.Channels[1].ChannelResults[0], 1.75);
  EXPECT_DOUBLE_EQ(g.Channels[2].ChannelResults[5], 0.75);
  EXPECT_DOUBLE_EQ(st.AdqMean, 1.75);
  ReCalADC(st, Scale(), true, 2);
  EXPECT_EQ(st.MemoryF.Text(0), "1.75");
  EXPECT_EQ(st.MemoryF.Text(16), "1.75");
  EXPECT_EQ(st.MemoryF.Text(2), "");
}

TEST_F(BlockAveragingTest, NothingToAverageOnlyEmptiesTheGrid) {
  g.NPoints = 16;
  // These values are set beforehand to show that an empty capture only clears the grid, leaving
  // the records and LastCount as they were.
  g.Channels[0].ChannelResults[0] = 42;
  st.MemoryF.SetInteger(3, 9);
  st.LastCount = 7;
  Captured(Ramp(0));
  FigureSet set = ReCalADC(st, Scale(), false, 4);
  EXPECT_EQ(set.Count, 0);
  EXPECT_EQ(st.MemoryF.Text(3), "");
  EXPECT_EQ(g.Channels[0].ChannelResults[0], 42);
  EXPECT_EQ(st.LastCount, 7);
}

// Values, but not one whole block: no mean, so no figure, on screen or in the
// records, and nothing to draw.
TEST_F(BlockAveragingTest, NoWholeBlockGivesNoFigures) {
  g.NPoints = 16;
  // Three samples in blocks of four make no whole block. Unlike an empty capture, this clears the
  // figures and sets LastCount to 0.
  for (bool iq : {false, true}) {
    SCOPED_TRACE(iq ? "I/Q" : "ADC");
    for (auto& c : g.Channels) c.ChannelResults.fill(42);
    st.MemoryF.SetInteger(1, 9);
    st.LastCount = 7;
    if (iq)
      CapturedIq(Ramp(3), Ramp(3));
    else
      Captured(Ramp(3));
    FigureSet set = ReCalADC(st, Scale(), iq, 4);
    ASSERT_EQ(set.Count, iq ? 2 : 1);
    ASSERT_TRUE(set.Vrms.has_value());
    EXPECT_FALSE(IsFigure(*set.Vrms));
    for (int c = 0; c < set.Count; ++c)
      for (int f = 0; f < FigureCount; ++f) {
        EXPECT_FALSE(IsFigure(set.Channel[c].Values[f])) << c << " " << f;
        EXPECT_FALSE(IsFigure(g.Channels[(iq ? 1 : 0) + c].ChannelResults[f])) << c << " " << f;
      }
    EXPECT_EQ(g.Channels[iq ? 0 : 1].ChannelResults[0], 42);  // the other mode's record stays
    EXPECT_EQ(st.MemoryF.Text(1), "");
    EXPECT_EQ(st.LastCount, 0);
  }
}

}  // namespace
