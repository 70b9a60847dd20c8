/*
 * Loads a 128-word wave table into the chip's generator RAM. It stops the generator if its run bit
 * is set, writes words 0..63 to bank 0 and words 64..127 to bank 1, then selects bank 0 again and
 * sets the caller's run bits. The step chain stops at the first failed write, but the memory view
 * is refreshed either way.
 */
#include "block_panels/wave_memory.h"

#include "link/mx_up.h"
#include "link/register_files.h"

namespace {
// Each word takes two consecutive registers from base, high byte first; for example, k = 3 writes
// base + 6 and base + 7. Returns false as soon as one register write fails.
bool PutPage(TMx_UP& up, int base, const WaveTable& words, int first) {
  for (int k = 0; k < 64; ++k) {
    const uint16_t w = words[first + k];
    if (!PutRegister(up, base + 2 * k, static_cast<uint8_t>(w >> 8)) ||
        !PutRegister(up, base + 2 * k + 1, static_cast<uint8_t>(w & 0xFF)))
      return false;
  }
  return true;
}
}  // namespace

bool WaveRamWrite(TMx_UP& up, const WaveTable& words, uint8_t runBits, const std::function<void()>& refreshMemoryView) {
  using CellWrite = BoardCommands::CellWrite;
  // A masked write of a register field; it counts as done only when PutBits reports Done.
  const auto bits = [&up](int address, uint8_t field, uint8_t value) {
    return up.PutBits(address, field, value, 0, false) == CellWrite::Done;
  };
  // The run bit decides the first write: it is the chip's (read first when not on this link).
  const bool loaded = up.KnowCell(GeneratorControlRegister, 0x00) &&
                      (!(up.GetReg(GeneratorControlRegister, 0) & 0x01) || bits(GeneratorControlRegister, 0x01, 0x00)) &&
                      bits(BankRegister, 0x01, 0x00) && PutPage(up, 0x80, words, 0) && bits(BankRegister, 0x01, 0x01) &&
                      PutPage(up, 0x180, words, 64) && bits(BankRegister, 0x01, 0x00) &&
                      bits(GeneratorControlRegister, runBits, runBits);
  // Runs after a failed load too, because the steps before the failure have already reached the
  // chip.
  if (refreshMemoryView) refreshMemoryView();
  return loaded;
}
