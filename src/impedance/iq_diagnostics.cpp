#include "impedance/iq_diagnostics.h"

#include <cstring>

#include "common/errors.h"
#include "common/sample_decoding.h"
#include "impedance/iq_conversion.h"
#include "link/mx_up.h"
#include "platform/clock.h"

namespace {

// The status byte a reply must start with before its data bytes are stored and decoded.
constexpr uint8_t StatusOk = 0xFA;

// The bits `field` of a register take `bits`, the others keep the chip's, without
// read-back or refresh; the shadow takes it once its packet went out.
void Send(TMx_UP& up, int address, uint8_t field, uint8_t bits) { up.PutBits(address, field, bits, 0, false); }

// One read of the output registers; false when the transfer failed. The reply's
// three data bytes go to `bytes`.
bool ReadOutputOnce(TMx_UP& up, AdcPhaseReading& r, uint8_t bytes[3]) {
  Globals& g = up.G();
  const FieldDescriptors& f = g.Fields;
  if (!up.ReadRegs(f.ADC1OH.Address, 3, 0)) return false;
  ++r.Reads;
  const bool ok = g.PacketBuf[0] == StatusOk;
  std::memcpy(bytes, g.PacketBuf + 1, 3);
  // A reply with another status still counts as a read, and its bytes still reach the caller's
  // ready check. Value then keeps the last word that was decoded.
  if (!ok) return true;
  up.UpdateReg(f.ADC1OH.Address, bytes[0], 0);
  up.UpdateReg(f.ADC1OM.Address, bytes[1], 0);
  up.UpdateReg(f.ADC1OL.Address, bytes[2], 0);
  const uint8_t shadow[3] = {up.GetReg(f.ADC1OH.Address, 0), up.GetReg(f.ADC1OM.Address, 0),
                             up.GetReg(f.ADC1OL.Address, 0)};
  r.Value = DecodeIqWord(Word24(shadow));
  r.Decoded = true;
  return true;
}

}  // namespace

AdcPhaseReading ReadAdcPhase(TMx_UP& up, const IQWaitLimits& limits) {
  Clock& clock = up.ClockSource();
  AdcPhaseReading r;
  const int64_t t0 = clock.SteadyUs();
  for (;;) {
    uint8_t bytes[3];
    if (!ReadOutputOnce(up, r, bytes)) {
      r.Status = IQStatus::TransferFailed;
      return r;
    }
    // The ready bit ends the wait with the status Done even when no reply was decoded; Ok() then
    // fails on Decoded.
    if (bytes[2] & 0x01) return r;
    // Reads counts only completed reads, so the poll limit and the time limit bound the wait
    // together.
    if (r.Reads >= limits.MaxPolls || clock.SteadyUs() - t0 > limits.TimeoutUs) {
      r.Status = IQStatus::TimedOut;
      return r;
    }
  }
}

AdcPhaseReading ReadAdcOutput(TMx_UP& up) {
  AdcPhaseReading r;
  uint8_t bytes[3];
  if (!ReadOutputOnce(up, r, bytes)) r.Status = IQStatus::TransferFailed;
  return r;
}

void SelectAdcPhase(TMx_UP& up, int phase) {
  const int dgcon1 = up.G().Fields.DGCON1.Address;
  if (phase <= 0) {
    Send(up, dgcon1, 0xE1, 0x81);
    Send(up, dgcon1, 0xF1, 0x91);
    return;
  }
  constexpr uint8_t select[4] = {0x81, 0xA1, 0xC1, 0xE1};
  // Phases above 3 use the phase 3 code. For example, phase 2 writes C1h under the mask E1h, which
  // sets bits 7..5 = 110 and bit 0.
  Send(up, dgcon1, 0xE1, select[phase > 3 ? 3 : phase]);
}

void ResetAdc(TMx_UP& up) { Send(up, up.G().Fields.AD1RST.Address, 0x01, 0x01); }

void StartIqPath(TMx_UP& up) {
  const int dgcon1 = up.G().Fields.DGCON1.Address;
  Send(up, dgcon1, 0x81, 0x81);
  Send(up, dgcon1, 0x91, 0x91);
}

void MeasureSetup(TMx_UP& up) {
  Send(up, 62, 0x18, 0x08);
  Send(up, 28, 0xFF, 0x03);
  Send(up, 30, 0xFF, 0x00);
}

PhaseSequence RunPhaseSequence(TMx_UP& up, const IQWaitLimits& limits) {
  PhaseSequence seq;
  for (int p = 0; p < 4; ++p) {
    // Phase 0 sets bit 4, which the later phases keep.
    SelectAdcPhase(up, p);
    ResetAdc(up);
    const AdcPhaseReading r = ReadAdcPhase(up, limits);
    // A failed phase throws, and the phase values read before it are dropped.
    if (!r.Ok()) throw MxError(kAdcPhaseFailed);
    seq.P[p] = r.Value;
  }
  // For example, P = 10, 4, 7, 1 gives I = 6 and Q = 6.
  seq.Result.I = seq.P[0] - seq.P[1];
  seq.Result.Q = seq.P[2] - seq.P[3];
  PolarForm(seq.Result);
  return seq;
}
