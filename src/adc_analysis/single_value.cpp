/*
 * Reads single ADC values from the board in one request-and-reply exchange through the board's
 * transport and packet buffer. The command encodes the photo choice, the link kind, a combination
 * code and the address. The reply carries two 24-bit readings and a status byte, and the
 * combination code decides how the two readings merge into one. CalibrationReadings retries this
 * exchange, and PreviewCaption turns a reading into the caption text.
 */
#include "adc_analysis/single_value.h"

#include <cmath>

#include "common/sample_decoding.h"
#include "link/board_commands.h"
#include "platform/clock.h"

void BuildSingleValueCommand(uint8_t* p, const SingleValueRequest& r) {
  p[0] = r.Photo ? 0xBE : 0xBA;
  p[1] = r.LinkKind == 2 ? 1 : 0;
  // A combination outside 0..3 is sent as 0, which CombineReading treats as the first reading
  // alone.
  p[2] = r.Combination >= 0 && r.Combination <= 3 ? static_cast<uint8_t>(r.Combination) : 0;
  // The address goes low byte first.
  p[3] = static_cast<uint8_t>(r.Address & 0xFF);
  p[4] = static_cast<uint8_t>((r.Address >> 8) & 0xFF);
  p[5] = 0xF0;
  p[6] = 0x00;
  p[7] = 0x08;
  p[8] = 0x64;
}

int32_t CombineReading(int combination, int32_t a, int32_t b) {
  switch (combination) {
    case 1:
    case 2:
      return a - b;
    case 3:
      // With a = 2 and b = 7, this gives −5 / 2 = −2, not −3.
      return (a - b) / 2;  // truncated toward zero
    default:
      return a;
  }
}

namespace {
// One exchange: the reading when both transfers succeed, and whether its status is good.
std::optional<int32_t> SingleValue(BoardCommands& board, const SingleValueRequest& r, bool& good) {
  Globals& g = board.G();
  Devc& d = g.Channels[0].Devc;
  good = false;
  BuildSingleValueCommand(g.PacketBuf, r);
  if (!board.Transport().SendPacket(d, SingleValueCommandLength) ||
      !board.Transport().ReceivePacket(d, SingleValueReplyLength, SingleValueReplyLength))
    return std::nullopt;
  const int32_t a = DecodeLowFirst24(g.PacketBuf + 1, r.Divisor);
  const int32_t b = DecodeLowFirst24(g.PacketBuf + 4, r.Divisor);
  // The reading is returned whatever the status; the status only sets `good`.
  good = g.PacketBuf[0] == 0xFA;
  return CombineReading(r.Combination, a, b);
}
}  // namespace

bool RetADCValue(BoardCommands& board, const SingleValueRequest& r, int& value) {
  bool good = false;
  // If a transfer fails, `value` keeps its old contents. A reading with a bad status is stored,
  // but the call still returns false.
  if (auto v = SingleValue(board, r, good)) value = *v;
  return good;
}

std::optional<QString> PreviewCaption(int mode, int32_t reading, int calValue, int calReading) {
  if (mode != 1) return QString::number(reading);
  if (calReading == 0) return std::nullopt;
  // Example: reading 500, calValue 3 and calReading 1000 give floor(150000 / 1000) = 150.
  const long double v = std::floor(static_cast<long double>(reading) * calValue * 100 / calReading);
  return QString::number(static_cast<double>(v), 'f', 0);
}

bool CalibrationReadings(BoardCommands& board, const SingleValueRequest& request, int& reading) {
  Clock& clock = board.ClockSource();
  bool came = false;
  // Three rounds of the exchange. Each round retries every 10 ms until the status is good or more
  // than 2 s have passed, and `reading` keeps the last value received. The result is true when any
  // reply came, even if its status was never good.
  for (int n = 0; n < 3; ++n) {
    const int64_t t0 = clock.SteadyUs();
    for (;;) {
      bool good = false;
      if (auto v = SingleValue(board, request, good)) {
        reading = *v;
        came = true;
      }
      if (good || clock.SteadyUs() - t0 > 2'000'000) break;
      clock.SleepUs(10'000);
    }
  }
  return came;
}
