/*
 * Sizes the analysis stores once, clears and reshapes the value grid, and forms moving sums of
 * sample differences. It also maps selector item indexes to sample counts, scale bits, divisors
 * and averaging blocks.
 */
#include "adc_analysis/analysis_state.h"

#include <algorithm>
#include <cmath>

AnalysisState::AnalysisState(Globals& g)
    : G(g),
      CaptureSamples(SampleStoreSize),
      WorkSamples(SampleStoreSize),
      SampleDiffs(SampleStoreSize),
      DiffSums(SampleStoreSize),
      EkgValues(SampleStoreSize),
      AdiValues(SampleStoreSize),
      AdqValues(SampleStoreSize),
      PairAdcValues(PairStoreSize) {}

void AnalysisState::ClearWork(int count) {
  MemoryF.Clear(0, count);
  // The clamp keeps fill_n inside the store. A negative count zeroes nothing, and one above
  // SampleStoreSize stops at the store's end.
  std::fill_n(WorkSamples.begin(), std::clamp(count, 0, SampleStoreSize), 0.0);
  DiffCount = 0;  // the moving sums were of the values just cleared
}

void AnalysisState::ClrTMP() {
  MovingDiffMode = false;
  ClearWork(G.NPoints);
}

void AnalysisState::ShapeGridForAdc() { MemoryF.SetShape(G.NPoints / 16 + 1, ValueGrid::Labels::Plain); }

void AnalysisState::ShapeGridForIq() { MemoryF.SetShape(2 * (G.NPoints / 16) + 1, ValueGrid::Labels::IQ); }

void AnalysisState::ShapeGridForPairs() { MemoryF.SetShape(2 * (G.NPoints / 16) + 1, ValueGrid::Labels::Plain); }

void AnalysisState::FormMovingDiffs(int count, int diffLength) {
  count = std::clamp(count, 0, SampleStoreSize);
  const std::vector<double>& w = WorkSamples;
  for (int i = 0; i + 1 < count; ++i) SampleDiffs[i] = w[i + 1] - w[i];
  const int m = std::max(1, diffLength);
  // Running sum of SampleDiffs[i .. i + m - 1]; the differences of integer values
  // keep it exact.
  double sum = 0;
  for (int i = 0; i < m && i + 1 < count; ++i) sum += SampleDiffs[i];
  // Worked example with count 5 and m 2. The sum starts at d0+d1. DiffSums[0]=d0+d1,
  // DiffSums[1]=d1+d2 and DiffSums[2]=d2+d3, so DiffCount is 3. The guard on the update keeps it
  // from reading SampleDiffs[4], which no difference filled.
  for (int i = 0; i <= count - 1 - m; ++i) {
    DiffSums[i] = sum;
    if (i + m < count - 1) sum += SampleDiffs[i + m] - SampleDiffs[i];
  }
  DiffCount = std::max(0, count - m);
}

int NPointsForIndex(int itemIndex) {
  if (itemIndex < 0) return 16;
  // Index 0 gives 32 and index 12 gives 131072 (MaxSamplePoints). Larger indexes stay at 131072,
  // matching NPointIndex's items.
  return 32 << std::min(itemIndex, 12);
}

// Index 15 is TXScale's item "23" and gives 23 bits.
int ScaleBitsForIndex(int itemIndex) { return itemIndex < 0 ? 7 : itemIndex + 8; }

// The divisor is 2^(23 - bits). 23 bits give 1, 15 bits give 256, and the 7 of a typed text gives
// 65536.
int DivisorForBits(int bits) { return static_cast<int>(std::floor(std::ldexp(1.0, 23 - std::clamp(bits, 0, 23)))); }

int AveragingBlock(int itemIndex) {
  if (itemIndex < 0 || itemIndex > 5) return 1;
  // Indexes 0..5 give blocks of 1..32, as CMAVR lists them. A typed text, -1, gives 1, which means
  // no averaging.
  return 1 << itemIndex;
}
