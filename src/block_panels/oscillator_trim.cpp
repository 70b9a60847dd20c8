/*
 * Trims the oscillator on channel 0 toward a target frequency, tagging every write as the job's.
 * The target is first checked against the selected clock's range. Then the counter source is
 * rerouted and the trim register is seeded from an estimate. Each pass then steps the trim
 * register from ClockTrim measurements. Every exit after SelectCounterSource writes savedCntSel
 * back.
 */
#include "block_panels/oscillator_trim.h"

#include <algorithm>

#include "block_panels/wave_math.h"
#include "common/globals.h"
#include "link/clock_trim.h"
#include "link/mx_up.h"

namespace {
// The trim's and the scan's writes are the job's own, no hand write.
constexpr TMx_UP::Writer kJob = TMx_UP::Writer::Job;
}  // namespace

// Example: 0x90 becomes 0xC1 and 0x50 becomes 0x40. 0x80 and values outside both bands pass
// through.
uint8_t FoldTrimEstimate(uint8_t est) {
  if (est >= 0x81 && est <= 0xC0) return 0xC1;
  if (est >= 0x41 && est <= 0x7F) return 0x40;
  return est;
}

// The result wraps modulo 256. Example: est 0x10 with step 3 gives 0x33.
uint8_t TrimCode(uint8_t est, uint8_t step) { return static_cast<uint8_t>((0x40 - est + step) & 0xFF); }

bool TrimLeavesRange(uint8_t est, uint8_t step) {
  // Example: with est 0x10, step 0xD0 wraps to 0x40 and stays in range, while step 0xCF gives 0x41
  // and leaves it.
  const uint8_t d = static_cast<uint8_t>((est - step) & 0xFF);
  return d >= 0x41 && d <= 0xC0;
}

uint8_t SelectCounterSource(TMx_UP& up) {
  // The source saved is the chip's.
  const uint8_t saved = up.ChipValue(WaveReg::CounterSource) & 0x30;
  up.WriteField(WaveReg::CounterSource, 0x30, 0x20, 0, kJob);
  return saved;
}

bool RestoreCounterSource(TMx_UP& up, uint8_t saved) {
  return up.WriteField(WaveReg::CounterSource, 0x30, saved, 0, kJob);
}

namespace {
bool SetTrimEndBit(TMx_UP& up) { return up.WriteField(WaveReg::Clock, 0x01, 0x01, 0, kJob); }
}  // namespace

TrimEnd RunOscillatorTrim(TMx_UP& up, ClockTrim& trim, int clockSelection, int targetHz, uint8_t& savedCntSel) {
  Globals& g = up.G();
  const int c = std::clamp(clockSelection, 0, 2);
  const int low = EditInteger(g.ClockTexts[2 * c]);
  const int high = EditInteger(g.ClockTexts[2 * c + 1]);
  if (targetHz > high || targetHz < low) return TrimEnd::TargetOutOfRange;

  Devc& dev = g.Channels[0].Devc;
  savedCntSel = SelectCounterSource(up);
  // Trim on (bit 7), the clock selected, the end bit (0) clear; bits 4:3 and 2:1 kept.
  up.WriteField(WaveReg::Clock, 0xE1, static_cast<uint8_t>(0x80 | (c << 5)), 0, kJob);
  // 0x40 is TrimCode(0, 0), which the register holds while the estimate is measured.
  up.WriteReg(WaveReg::Trim, 0x40, 0, kJob);
  const uint8_t est = FoldTrimEstimate(static_cast<uint8_t>(trim.EstimateTrimStep(dev, c, targetHz)));
  // Without a count there is nothing to trim by: the counter source goes back.
  auto linkFailed = [&] {
    RestoreCounterSource(up, savedCntSel);
    return TrimEnd::LinkFailed;
  };
  if (!trim.Measured) return linkFailed();
  up.WriteReg(WaveReg::Trim, TrimCode(est, 0), 0, kJob);

  uint8_t step = 0;
  for (int pass = 0; pass < TrimPasses; ++pass) {
    step = trim.NextTrimStep(dev, c, step);
    if (!trim.Measured) return linkFailed();
    if (TrimLeavesRange(est, step)) {
      const bool ended = SetTrimEndBit(up);
      const bool restored = RestoreCounterSource(up, savedCntSel);
      return ended && restored ? TrimEnd::TrimOutOfRange : TrimEnd::LinkFailed;
    }
    // This exit fires when the error stops shrinking or is at most half a step. The restore runs
    // before the end bit, and && skips the end bit if the restore failed.
    if (trim.ClockError >= trim.PrevClockError || trim.ClockStep / 2 >= trim.ClockError) {
      const bool restored = RestoreCounterSource(up, savedCntSel);
      return restored && SetTrimEndBit(up) ? TrimEnd::Done : TrimEnd::LinkFailed;
    }
    up.WriteReg(WaveReg::Trim, TrimCode(est, step), 0, kJob);
  }
  // This exit does not set the end bit.
  RestoreCounterSource(up, savedCntSel);
  return TrimEnd::PassesUsed;
}

QString ClockLabelText(uint32_t clockCount) {
  // The count is widened to 64 bits before the multiply, so 2^20 gives 4294967296Hz.
  return "CLK=" + QString::number(static_cast<qint64>(clockCount) * 4096) + "Hz";
}
