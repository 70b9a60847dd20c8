/*
 * Fills the register shadow from the chip through TMx_UP, one transfer per block, and stops at the
 * first failure. Each transfer leaves its bytes in XferBuf at their own addresses, and
 * ReadAndStore copies them from there into the shadow. ReadChip clears the bank bit of 7Fh and bit
 * 0 of 0Dh before reading RAM, then writes 0Dh back and 7Fh last. ReadRegisters only clears the
 * bank bit before and after the register blocks, and Outcome checks the connection before either
 * sends anything.
 */
#include "shell/read_chip.h"

#include "common/globals.h"
#include "link/mx_up.h"
#include "link/register_files.h"

namespace {

// The register blocks read by both reads, each its own transfer, in this order.
struct Block {
  int address;
  int count;
};
// The fourth block runs from 0Ch up to 2Bh (0Ch + 32 = 2Ch, exclusive), so with the first three it
// covers 00h-2Bh without a gap.
constexpr Block RegisterBlocks[] = {{0x00, 6}, {0x06, 3}, {0x09, 3}, {0x0C, 32},
                                    {0x3D, 1}, {0x3E, 1}, {0x7F, 1}};

// Reads count registers from address and stores them in the shadow.
bool ReadAndStore(TMx_UP& up, int address, int count) {
  if (!up.ReadRegs(address, count, 0)) return false;
  for (int i = 0; i < count; ++i) up.StoreRead(address + i, up.G().XferBuf[address + i], 0);
  return true;
}

bool ReadRegisterBlocks(TMx_UP& up) {
  for (const Block& b : RegisterBlocks)
    if (!ReadAndStore(up, b.address, b.count)) return false;
  return true;
}

// Eight pages of 16 bytes from `first` (the wire carries only the low byte).
bool ReadRamBank(TMx_UP& up, int first) {
  for (int p = 0; p < 8; ++p)
    if (!ReadAndStore(up, first + 16 * p, 16)) return false;
  return true;
}

}  // namespace

namespace {

bool ReadChip(TMx_UP& up) {
  Globals& g = up.G();
  if (!up.ReadRegs(BankRegister, 1, 0)) return false;
  const uint8_t r7f = g.XferBuf[BankRegister];
  // Example: if 7Fh is read as 35h, it is written 34h here, 35h before bank 1, and 35h again at
  // the end.
  if (!PutRegister(up, BankRegister, r7f & 0xFE)) return false;
  if (!ReadRegisterBlocks(up)) return false;
  if (!up.ReadRegs(GeneratorControlRegister, 1, 0)) return false;
  const uint8_t r0d = g.XferBuf[GeneratorControlRegister];
  if (!PutRegister(up, GeneratorControlRegister, r0d & 0xFE)) return false;
  if (!ReadRamBank(up, 0x80)) return false;
  const RegRange& bank1 = g.RamBankRanges[1];
  // Bank 1 is read only when its range in the globals is not empty.
  if (bank1.End > bank1.Start) {
    if (!PutRegister(up, BankRegister, r7f | 0x01)) return false;
    if (!ReadRamBank(up, 0x180)) return false;
  }
  if (!PutRegister(up, GeneratorControlRegister, r0d)) return false;
  return PutRegister(up, BankRegister, r7f);
}

bool ReadRegisters(TMx_UP& up) {
  const auto bank0 = [&up] { return up.PutBits(BankRegister, 0x01, 0x00, 0, false) == BoardCommands::CellWrite::Done; };
  // The && chain stops at the first failed step, so the second clear runs only after every block
  // came through.
  return bank0() && ReadRegisterBlocks(up) && bank0();
}

BulkRead Outcome(TMx_UP& up, bool (*read)(TMx_UP&)) {
  if (!up.Connected()) return BulkRead::NotConnected;
  return read(up) ? BulkRead::Complete : BulkRead::Stopped;
}

}  // namespace

BulkRead ReadChipIntoShadow(TMx_UP& up) { return Outcome(up, ReadChip); }

BulkRead ReadRegistersIntoShadow(TMx_UP& up) { return Outcome(up, ReadRegisters); }
