#include "impedance/iq_calibration.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "common/errors.h"
#include "common/number_text.h"
#include "common/sample_decoding.h"
#include "common/scope_exit.h"
#include "impedance/dc_run_sampling.h"
#include "impedance/iq_setup.h"
#include "link/mx_up.h"
#include "link/register_files.h"
#include "platform/clock.h"

namespace {

constexpr int CalibrationAttempts = 5;
constexpr int DcDroppedSamples = 13;
constexpr int DabitRegisters[4] = {23, 24, 26, 27};

}  // namespace

QString IqFullScaleParts(const IQResult& r) {
  const double top = DecodeIqWord(0x7FFFFF), bottom = DecodeIqWord(0x800000);
  QStringList parts;
  if (r.I >= top || r.I <= bottom) parts << "I";
  if (r.Q >= top || r.Q <= bottom) parts << "Q";
  return parts.join(" and ");
}

QString CalibrationFullScaleText(const char* reading, const QString& which) {
  return QString(reading) + " (" + which + "): " + kLowerTheSetUp + "; the calibration in force is kept";
}

QString RunFullScaleText(const char* reading, const QString& which, int64_t rows, int64_t of) {
  QString text = QString(reading);
  if (!which.isEmpty()) text += " (" + which + ")";
  return text + " in " + QString::number(rows) + " of " + QString::number(of) + " rows: they hold no figure; " +
         kLowerTheSetUp;
}

bool ApplyRegList(TMx_UP& up, int list) {
  Globals& g = up.G();
  if (list < 0 || list >= IQRegListCount) return true;
  const int count = std::clamp(g.IQRegCounts[list], 0, IQRegListSize);
  for (int e = 0; e < count; ++e) {
    const TRegField& f = g.IQRegLists[list][e];
    if (f.Address >= XferBufSize) continue;
    const unsigned mask = f.Width >= 8 ? 0xFFu : (1u << f.Width) - 1;
    const unsigned field = f.Shift < 8 ? (mask << f.Shift) & 0xFF : 0;
    const unsigned value = f.Shift < 8 ? (unsigned{f.Value} << f.Shift) & 0xFF : 0;
    // A value too large for its field sets the bits above it too: they are written.
    const auto written = static_cast<uint8_t>(field | value);
    if (up.PutBits(f.Address, written, static_cast<uint8_t>(value), 0, false) != BoardCommands::CellWrite::Done)
      return false;
  }
  return true;
}

IQResult CalibrationReading(TMx_UP& up, const char* list) {
  IQConversion c;
  for (int attempt = 0; attempt < CalibrationAttempts; ++attempt) {
    c = ConvertIQ(up, IQReadForm::Split, IQRefresh::Full, false);
    if ((c.Ok() && c.Result.I != 0) || c.Status == IQStatus::TimedOut) break;
  }
  // A last attempt that did not finish leaves no reading to calibrate with.
  if (!c.Ok()) throw MxError(kIqConversionFailed);
  IQResult r = c.Result;
  PolarForm(r);
  if (const QString which = IqFullScaleParts(r); !which.isEmpty())
    throw MxError(CalibrationFullScaleText(kIqFullScale, QString(list) + ": " + which));
  return r;
}

ACCalibrationReadings RunACCalibration(TMx_UP& up, IQTestState& s,
                                       const std::function<void(int, const IQResult&)>& shown) {
  ACCalibrationReadings out;
  ApplyRegList(up, IQ_AC0);
  out.Ac0 = CalibrationReading(up, "AC0");
  ApplyRegList(up, IQ_AC1);
  out.Ac1 = CalibrationReading(up, "AC1");
  // The set-up the readings were taken at holds the calibration (no message is
  // handled while the conversions run, so nothing moved it between them).
  const std::optional<ChipSetup> setup = SetupInForce(up, AcSetupFields(up.G().Fields));
  if (!setup) throw MxError(kSetupUnread);
  // Stored and shown only as a pair: a second reading that failed leaves both, and
  // their read-outs, as they were.
  s.AcSetup = *setup;
  s.Y0 = out.Ac0.Y;
  s.Theta0 = out.Ac0.Theta;
  s.Y1 = out.Ac1.Y;
  s.Theta1 = out.Ac1.Theta;
  if (shown) {
    shown(0, out.Ac0);
    shown(1, out.Ac1);
  }
  return out;
}

void FinishACCalibration(IQTestState& s, int32_t rref) {
  ACCalibrationFigures(rref, s.Y0, s.Y1, s.Z);
  s.ACCalibrated = true;
}

uint32_t DabitCode(const QString& text) {
  if (const std::optional<uint32_t> code = HexCode(text)) return *code;
  throw EConvertError("'0x" + text + "' is not a valid integer value");
}

void WriteDabitCodes(TMx_UP& up, uint32_t dabit, uint32_t dabit2) {
  PutRegister(up, 23, (dabit >> 8) & 0xFF);
  PutRegister(up, 24, dabit & 0xFF);
  PutRegister(up, 26, (dabit2 >> 8) & 0xFF);
  PutRegister(up, 27, dabit2 & 0xFF);
}

std::array<int, 4> SaveDabitRegs(TMx_UP& up) {
  std::array<int, 4> saved{};
  // What is put back is the chip's value.
  for (int k = 0; k < 4; ++k) saved[k] = up.ChipValue(DabitRegisters[k]);
  return saved;
}

bool RestoreDabitRegs(TMx_UP& up, const std::array<int, 4>& saved) {
  for (int k = 0; k < 4; ++k)
    if (!PutRegister(up, DabitRegisters[k], static_cast<uint8_t>(saved[k]))) return false;
  return true;
}

int32_t DcSample(const uint8_t* reply, int k) { return DecodeSample(RawSample(reply, k, 3), true, false, 1).s; }

std::optional<StreamSum> StreamSampleSum(TMx_UP& up, int n, const std::function<void()>& processMessages) {
  Globals& g = up.G();
  Clock& clock = up.ClockSource();
  int seen = 0, taken = 0;
  StreamSum sum;
  int64_t t0 = clock.SteadyUs();
  while (taken < n) {
    const int k = up.ReadStream(0);
    if (k > 0) {
      t0 = clock.SteadyUs();
      for (int j = 0; j < k; ++j, ++seen) {
        if (seen < DcDroppedSamples) continue;
        // Samples after the n-th of the packet are counted, not summed.
        if (taken < n) {
          const int32_t sample = DcSample(g.PacketBuf, j);
          sum.Sum += sample;
          sum.AtFullScale = sum.AtFullScale || DcSampleAtFullScale(sample);
        }
        ++taken;
      }
    }
    // A failed poll closed the link: nothing more will come.
    if (!g.Channels[0].Devc.Opened) break;
    if (clock.SteadyUs() - t0 > StreamSilenceUs) break;
    if (processMessages) processMessages();
  }
  if (taken < n) return std::nullopt;
  return sum;
}

DCCalibrationResult RunDCCalibration(TMx_UP& up, IQTestState& s, int n, uint32_t dabit, uint32_t dabit2,
                                     int32_t rref, const std::function<void()>& processMessages) {
  if (n < 1) throw EMathError(kFloatDivByZero);
  const std::array<int, 4> saved = SaveDabitRegs(up);
  std::copy(saved.begin(), saved.end(), s.SavedDabitRegs);
  // The DACs get their codes back and the stream stops on every way out, errors included.
  ScopeExit restore([&] {
    up.StopStream();
    RestoreDabitRegs(up, saved);
  });

  WriteDabitCodes(up, dabit, dabit2);
  DCCalibrationResult r;
  // An average cut short is no average: the calibration fails, nothing is stored.
  auto average = [&] {
    up.StartStream(3);
    const std::optional<StreamSum> sum = StreamSampleSum(up, n, processMessages);
    if (!sum) throw MxError(kAdcStreamLost);
    return *sum;
  };
  ApplyRegList(up, IQ_DC);
  // Messages are handled while the stream runs: a panel may change the ADC's set-up
  // meanwhile, and two averages at two set-ups are no calibration.
  const std::optional<ChipSetup> setup = SetupInForce(up, DcSetupFields(up.G().Fields));
  if (!setup) throw MxError(kSetupUnread);
  const StreamSum sum0 = average();
  ApplyRegList(up, IQ_DC1);
  const StreamSum sum1 = average();
  const std::optional<QStringList> moved = MovedSetup(up, *setup);
  if (!moved) throw MxError(kSetupUnread);
  if (!moved->isEmpty()) throw MxError(MovedDuringCalculateText(*moved));
  // Codes that could not be put back leave the calibration unfinished.
  restore.Dismiss();
  up.StopStream();
  if (!RestoreDabitRegs(up, saved)) throw MxError(kDabitNotRestored);
  // A clipped reading is no measurement, and readings of opposite signs (or a second
  // one of 0) put no positive resistance behind the reference: no calibration.
  if (sum0.AtFullScale || sum1.AtFullScale)
    throw MxError(CalibrationFullScaleText(kAdcFullScale, sum0.AtFullScale ? "DC" : "DC1"));
  r.Sum0 = sum0.Sum;
  r.Sum1 = sum1.Sum;
  r.Avg0 = static_cast<int32_t>(r.Sum0 / n);
  r.Avg1 = static_cast<int32_t>(r.Sum1 / n);
  if (r.Avg0 != 0 && (r.Avg1 == 0 || (r.Avg1 > 0) != (r.Avg0 > 0))) throw MxError(kNoDcResistance);
  r.Figures = DCCalibrationFrom(rref, r.Avg0, r.Avg1);
  s.DcSetup = *setup;
  s.Resd_dc = r.Figures.Resd_dc;
  s.DCCalibrated = true;
  return r;
}
