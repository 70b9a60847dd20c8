/*
 * Recomputes the last capture's grid and noise figures from means of m consecutive values.
 * ReCalADC passes the work to Recalculate, which takes the ADC path or the I/Q path. Each path
 * writes the block means into the grid, gets their statistics from Statistics, turns them into
 * figures with NoiseFigures and stores them in the channel records.
 */
#include "adc_analysis/block_averaging.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "adc_analysis/analysis_state.h"

namespace {

// Averages block j, which is values j*m through j*m+m-1; with m = 4 and j = 2 that is values 8 to
// 11. Callers keep j below count/m.
long double BlockMean(const std::vector<double>& values, int j, int m) {
  long double sum = 0;
  for (int i = j * m; i < j * m + m; ++i) sum += values[i];
  return sum / m;
}

struct Averaged {
  long double mean = 0;  // of a / D
  long double rms = 0;   // of a / D
  double sigma = 0;      // of a / D
  // Start beyond any expected value, so the first block mean replaces both.
  double max = -800000000.0, min = 800000000.0;  // of a
};

// Mean, RMS, deviation and extremes of the n block means a (before the divisor d).
Averaged Statistics(const std::vector<double>& a, int n, int d) {
  Averaged r;
  long double sum = 0, squares = 0;
  for (int j = 0; j < n; ++j) {
    long double x = static_cast<long double>(a[j]) / d;
    sum += a[j];
    squares += x * x;
    r.max = std::max(r.max, a[j]);
    r.min = std::min(r.min, a[j]);
  }
  r.rms = std::sqrt(squares / n);
  // The sum is of undivided values, so dividing by d and then by n gives the mean of a/d, matching
  // rms and sigma; max and min stay undivided.
  r.mean = sum / d / n;
  long double dev = 0;
  for (int j = 0; j < n; ++j) {
    long double x = static_cast<long double>(a[j]) / d - r.mean;
    dev += x * x;
  }
  r.sigma = static_cast<double>(std::sqrt(dev / n));
  return r;
}

// For example, n = 100 gives 64.
int PowerOfTwoNotAbove(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// Values that make no whole block give no means: the channels' figures are NoFigure,
// in the records as on screen, and nothing is left to draw.
FigureSet NoBlock(AnalysisState& st, int channels, int firstChannel) {
  FigureSet set;
  set.Count = channels;
  set.Vrms = NoFigure;
  for (int c = 0; c < channels; ++c) {
    set.Channel[c].Values = FigureValues::None();
    set.Channel[c].StoreIn(st.G.Channels[firstChannel + c]);
  }
  st.LastCount = 0;
  return set;
}

FigureSet Recalculate(AnalysisState& st, const FigureScale& scale, bool iqMode, int m) {
  FigureScale sc = scale;
  // Block averaging does not apply to the temperature mode.
  sc.Temperature = false;
  // An m below 1 is taken as 1, so no block has zero length.
  m = std::max(1, m);
  const int d = sc.Divisor;
  const int npoints = st.G.NPoints;
  FigureSet set;

  if (!iqMode) {
    st.MemoryF.Clear(0, npoints);
    const int count = std::clamp(st.G.SampleCount, 0, SampleStoreSize);
    // Values after the last whole block are dropped; 1000 values with m = 16 give 62 blocks and
    // leave 8 values unused.
    const int n = count / m;
    if (count == 0) return set;
    if (n == 0) return NoBlock(st, 1, 0);
    // Zeroing up to npoints keeps older values from lingering past the n means.
    std::fill_n(st.WorkSamples.begin(), std::clamp(npoints, 0, SampleStoreSize), 0.0);
    for (int j = 0; j < n; ++j) {
      double a = static_cast<double>(BlockMean(st.CaptureSamples, j, m));
      st.WorkSamples[j] = a;
      if (m == 1)
        st.MemoryF.SetInteger(j, static_cast<int64_t>(std::floor(a / d)));
      else
        st.MemoryF.SetFixed(j, a / d);
    }
    Averaged r = Statistics(st.WorkSamples, n, d);
    st.SampleRms = r.rms;
    st.SampleMean = r.mean;
    set.Count = 1;
    set.Vrms = static_cast<double>(r.rms);
    set.Channel[0] = NoiseFigures(sc, static_cast<double>(r.mean), r.sigma, r.max, r.min, n);
    set.Channel[0].StoreIn(st.G.Channels[0]);
    st.LastCount = PowerOfTwoNotAbove(n);
    return set;
  }

  st.MemoryF.Clear(0, 2 * npoints);
  const int count = std::clamp(st.G.IQSampleCount, 0, SampleStoreSize);
  const int n = count / m;
  if (count == 0) return set;
  if (n == 0) return NoBlock(st, 2, 1);
  std::vector<double> a(n);
  set.Count = 2;
  for (int q = 0; q < 2; ++q) {
    const std::vector<double>& values = q ? st.AdqValues : st.AdiValues;
    for (int j = 0; j < n; ++j) {
      a[j] = static_cast<double>(BlockMean(values, j, m));
      int pos = q ? IqQPosition(npoints, j) : j;
      if (m != 1)
        st.MemoryF.SetFixed(pos, a[j] / d);
      else  // the Q values are shown rounded down, the I values as they are
        st.MemoryF.SetGeneral(pos, q ? std::floor(a[j] / d) : a[j] / d);
    }
    Averaged r = Statistics(a, n, d);
    // The loop overwrites SampleRms and Vrms, so they end with the Q channel's values.
    st.SampleRms = r.rms;
    (q ? st.AdqMean : st.AdiMean) = static_cast<double>(r.mean);
    set.Vrms = static_cast<double>(r.rms);
    set.Channel[q] = NoiseFigures(sc, static_cast<double>(r.mean), r.sigma, r.max, r.min, n);
    set.Channel[q].StoreIn(st.G.Channels[1 + q]);
  }
  // Unlike the ADC path, LastCount here is n itself, not a power of two.
  st.LastCount = n;
  return set;
}
}  // namespace

FigureSet ReCalADC(AnalysisState& st, const FigureScale& scale, bool iqMode, int m) {
  const FigureSet set = Recalculate(st, scale, iqMode, m);
  // The grid has already been rewritten before the figures are dropped.
  return st.SetUpChanged ? WithoutFigures(st, set) : set;
}
