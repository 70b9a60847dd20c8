/*
 * Turns a capture's values into the seven noise figures and stores them in the channel records.
 * Each Store…Figures function clamps the sample count to its store and derives the mean, a
 * population standard deviation and the extremes, then hands them to NoiseFigures, which scales
 * them by a FigureScale built with MakeScale. ChannelFigures::StoreIn writes the result into the
 * Channels entry of the capture kind: 0 for ADC or pairs, 1 and 2 for ADI and ADQ. WithoutFigures
 * overwrites those same entries with NoFigure.
 */
#include "adc_analysis/noise_figures.h"

#include <algorithm>
#include <cmath>

#include "adc_analysis/analysis_state.h"
#include "common/errors.h"
#include "common/figure_text.h"

// Example: ad1gn 3 reads 2 from the table and vr1gn 1 doubles it to 4. An ad1gn of 8 or more gives
// 1.
double GetGain(unsigned ad1gn, unsigned vr1gn) {
  static constexpr double gains[8] = {0.25, 0.5, 1, 2, 4, 8, 16, 16};
  double g = ad1gn < 8 ? gains[ad1gn] : 1.0;
  return vr1gn != 0 ? g * 2 : g;
}

double ReferenceVolts(const QString& text) {
  auto v = ReadReal(text);
  if (!v || *v == 0) return 1.2;
  return *v;
}

FigureScale MakeScale(int bits, int divisor, double gain, const QString& refText, bool temperature) {
  return {bits, std::max(1, divisor), gain, ReferenceVolts(refText), temperature};
}

namespace {

// The figures in counts, which temperature mode shows in units of 1/256.
constexpr Figure kCountFigures[] = {Figure::Average, Figure::VppCount, Figure::RmsCount};

}  // namespace

void ChannelFigures::StoreIn(STND& channel) const {
  // The whole result array is replaced first, so the division by 256 applies only to this call's
  // copy and never piles up over repeated stores.
  channel.ChannelResults = Values;
  if (Temperature)
    for (Figure f : kCountFigures) channel.ChannelResults[FigureIndex(f)] /= 256.0;
}

ChannelFigures NoiseFigures(const FigureScale& sc, double mean, double sigma, double max, double min, int count) {
  ChannelFigures f;
  f.Temperature = sc.Temperature;
  FigureValues& v = f.Values;
  // Returned before the scale is used, so an empty capture never reaches the divide-by-LSB check.
  if (count <= 0) {
    v = FigureValues::None();
    return f;
  }
  const int b = sc.Bits;
  const long double vn = static_cast<long double>(Checked(static_cast<long double>(sc.Vref) * 1e9L));
  // The LSB in volts is Vref / lsb. For 23 bits and gain 1, lsb is 2^22 = 4194304; with Vref 1.2 V
  // and sigma 4, the RMS figure is 1.2e9 * 4 / 4194304 ≈ 1144 nV.
  const long double lsb = sc.Temperature ? 33554432.0L : std::ldexp(1.0L, b - 1) * sc.Gain;
  if (lsb == 0) throw EMathError(kFloatDivByZero);

  v[Figure::Average] = mean;
  v[Figure::RmsCount] = sigma;
  // With sigma 4 and 23 bits, ENOB is 23 − 2 = 21. A sigma below 0.5 would exceed the bit count,
  // so it is capped at b + 1, as is a zero spread.
  v[Figure::Enob] = sigma <= 0 ? b + 1 : std::min<double>(b - std::log2(sigma), b + 1);
  v[Figure::RmsNv] = Checked(vn * sigma / lsb);
  // Each extreme is divided and rounded separately. For max 10, min 3 and divisor 2, this gives 5
  // − 2 = 3. A zero span counts as 1 so that log2 below stays finite.
  const double vpp = std::fabs(std::nearbyint(max / sc.Divisor) - std::nearbyint(min / sc.Divisor));
  v[Figure::VppCount] = vpp == 0 ? 1 : vpp;
  v[Figure::NoiseFree] = sigma > 0 ? b - std::log2(v[Figure::VppCount]) : b;
  v[Figure::VppNv] = Checked(vn * v[Figure::VppCount] / lsb);
  return f;
}

namespace {

// Standard deviation of n grid values read back from positions pos(k); an empty
// position repeats the value before it.
template <typename Pos>
double GridSigma(const ValueGrid& grid, int n, Pos pos, long double mean, double factor) {
  // A position with no number keeps the previous x, starting at 0. The sum is divided by n, not n
  // − 1.
  if (n <= 0) return 0;
  long double sum = 0;
  double x = 0;
  for (int k = 0; k < n; ++k) {
    if (auto v = grid.Number(pos(k))) x = *v * factor;
    long double d = x - mean;
    sum += d * d;
  }
  return static_cast<double>(std::sqrt(sum / n));
}

struct Extremes {
  // These start values only hold when n is 0, and NoiseFigures then returns no figures without
  // reading them.
  double max = -800000000.0;
  double min = 800000000.0;
};

Extremes ExtremesOf(const std::vector<double>& values, int n, double factor) {
  Extremes e;
  for (int k = 0; k < n; ++k) {
    double x = values[k] * factor;
    e.max = std::max(e.max, x);
    e.min = std::min(e.min, x);
  }
  return e;
}

ChannelFigures IqChannel(AnalysisState& st, const FigureScale& sc, bool q) {
  const int n = std::clamp(st.G.IQSampleCount, 0, SampleStoreSize);
  const double factor = sc.Temperature ? 256.0 : 1.0;
  const int npoints = st.G.NPoints;
  // The mean is scaled with the values, so that it is their mean in temperature mode too.
  const double mean = (q ? st.AdqMean : st.AdiMean) * factor;
  // With npoints 100, value 20 of Q is read at (120 / 16) * 16 + 4 = 116.
  double sigma = q ? GridSigma(st.MemoryF, n, [npoints](int k) { return IqQPosition(npoints, k); }, mean, factor)
                   : GridSigma(st.MemoryF, n, [](int k) { return k; }, mean, factor);
  Extremes e = ExtremesOf(q ? st.AdqValues : st.AdiValues, n, factor);
  ChannelFigures f = NoiseFigures(sc, mean, sigma, e.max, e.min, n);
  f.StoreIn(st.G.Channels[q ? 2 : 1]);
  return f;
}

}  // namespace

// This keeps k's place within a 16-wide row. With npoints 100 and k 5, it gives 96 + 5 = 101.
int IqQPosition(int npoints, int k) { return ((npoints + k) / 16) * 16 + k % 16; }

FigureSet StoreAdcCaptureFigures(AnalysisState& st, const FigureScale& sc) {
  const int n = std::clamp(st.G.SampleCount, 0, SampleStoreSize);
  const double factor = sc.Temperature ? 256.0 : 1.0;
  const double mean = static_cast<double>(st.SampleMean);
  double sigma = GridSigma(st.MemoryF, n, [](int k) { return k; }, st.SampleMean, factor);
  Extremes e = ExtremesOf(st.WorkSamples, n, factor);
  FigureSet set;
  set.Count = 1;
  set.Vrms = n > 0 ? static_cast<double>(st.SampleRms) : NoFigure;
  set.Channel[0] = NoiseFigures(sc, mean, sigma, e.max, e.min, n);
  set.Channel[0].StoreIn(st.G.Channels[0]);
  return set;
}

FigureSet StoreIqCaptureFigures(AnalysisState& st, const FigureScale& sc) {
  FigureSet set;
  set.Count = 2;
  set.Channel[0] = IqChannel(st, sc, false);
  set.Channel[1] = IqChannel(st, sc, true);
  return set;
}

FigureSet WithoutFigures(AnalysisState& st, const FigureSet& set) {
  FigureSet none = set;
  // A set with Count 0 touches no record. At most two channels are cleared.
  for (int c = 0; c < none.Count && c < 2; ++c) {
    none.Channel[c].Values = FigureValues::None();
    none.Channel[c].StoreIn(st.G.Channels[none.Count == 1 ? 0 : 1 + c]);
  }
  // Only a Vrms that is present becomes NoFigure, so a set without one stays without one.
  if (none.Vrms) none.Vrms = NoFigure;
  return none;
}

FigureSet StorePairCaptureFigures(AnalysisState& st, const FigureScale& sc) {
  const int n = std::clamp(st.G.SampleCount, 0, PairStoreSize);
  const double mean = st.PairAdcMean;
  long double sum = 0;
  for (int k = 0; k < n; ++k) {
    const long double d = st.PairAdcValues[k] - mean;
    sum += d * d;
  }
  const double sigma = n > 0 ? static_cast<double>(std::sqrt(sum / n)) : 0.0;
  Extremes e = ExtremesOf(st.PairAdcValues, n, 1.0);
  // The pair values are copied so the chart draws the same values the figures came from.
  std::copy_n(st.PairAdcValues.begin(), n, st.WorkSamples.begin());
  FigureSet set;
  set.Count = 1;
  set.Channel[0] = NoiseFigures(sc, mean, sigma, e.max, e.min, n);
  set.Channel[0].StoreIn(st.G.Channels[0]);
  return set;
}
