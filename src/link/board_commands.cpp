/*
 * Builds the board's command packets in the shared packet buffer and exchanges them over the USB
 * transport. Writes copy XferBuf into the packet after a fixed header, and reads copy the reply
 * back into XferBuf at the same address. Register writes also keep the channel's shadow up to
 * date, along with a record of which cells were read from the chip on the current link. That
 * record lets bit changes be merged without a read each time. Cells 80h..FFh and 180h..1FFh are
 * banked: bit 0 of register 7Fh picks the bank, and InCellBank switches to it around one transfer
 * and switches back. The stream commands start, poll and stop the chip's sample stream.
 */
#include "link/board_commands.h"

#include <cstring>

#include "platform/clock.h"

bool BoardCommands::LinkUp(int channel) const {
  // Only channels 0..2 with a USB link count, so any other index is refused before the channel
  // table is read.
  return channel >= 0 && channel < 3 && g_.Channels[channel].LinkKind == LinkKindUsb;
}

bool BoardCommands::Connected() const {
  return LinkUp(0) && g_.Channels[0].Devc.Opened == 1;
}

bool BoardCommands::Exchange(Devc& d, int sendLen, int readLen, int need) {
  sent_ = t_.SendPacket(d, static_cast<uint8_t>(sendLen));
  // sent_ records whether the send half went out, so callers can tell a write that reached the
  // board unconfirmed from one never sent.
  return sent_ && t_.ReceivePacket(d, static_cast<uint8_t>(readLen), static_cast<uint8_t>(need));
}

BoardCommands::Cell BoardCommands::CellAt(int address) {
  // Cells 00h..7Fh are registers on both banks; 80h..FFh are bank 0 and 180h..1FFh bank 1 of the
  // same chip addresses. The rest live only in the shadow; for example, 190h is Bank1 and 120h is
  // None.
  if (address >= 0 && address < 0x80) return Cell::Register;
  if (address >= 0x80 && address < 0x100) return Cell::Bank0;
  if (address >= 0x180 && address < 0x200) return Cell::Bank1;
  return Cell::None;
}

BoardCommands::CellWrite BoardCommands::PutCell(int address, uint8_t value, int channel, bool readBack) {
  sent_ = false;
  if (!LinkUp(channel) || address < 0 || address >= RegShadowSize) return CellWrite::NotSent;
  if (CellAt(address) == Cell::None) {
    // A shadow-only cell takes the value with no exchange and counts as written.
    g_.Channels[channel].RegShadow[address] = value;
    return CellWrite::Done;
  }
  // The value is staged in XferBuf because WriteCells always sends from there.
  g_.XferBuf[address] = value;
  return WriteCells(address, 1, channel, readBack);
}

int BoardCommands::ChipCellOf(uint8_t address) const {
  const bool bank1 = g_.Channels[0].RegShadow[BankRegister] & 0x01;
  // The bank comes from channel 0's shadow of 7Fh: with bit 0 set, chip address 90h becomes cell
  // 190h, and addresses below 80h are kept as they are.
  return address >= 0x80 && bank1 ? 0x100 + address : address;
}

BoardCommands::CellWrite BoardCommands::PutChipByte(uint8_t address, uint8_t value, int channel, bool readBack) {
  // The cell is of the bank 7Fh selects, so PutCell sends it without a switch.
  return PutCell(ChipCellOf(address), value, channel, readBack);
}

bool BoardCommands::WriteRegs(int address, int count, int channel) {
  sent_ = false;
  if (!LinkUp(channel) || count < 0 || count > MaxWriteCount || address < 0 || address + count > XferBufSize)
    return false;
  // Splits the range into runs of one cell kind, so each run needs at most one bank switch. For
  // example, 7Eh..81h is written as 7Eh..7Fh, then 80h..81h in bank 0.
  for (int a = address, end = address + count; a < end;) {
    int run = a + 1;
    while (run < end && CellAt(run) == CellAt(a)) ++run;
    if (WriteCells(a, run - a, 0, false) != CellWrite::Done) return false;
    a = run;
  }
  return true;
}

BoardCommands::CellWrite BoardCommands::WriteCells(int address, int count, int channel, bool readBack) {
  uint8_t* shadow = g_.Channels[channel].RegShadow;
  const Cell cell = CellAt(address);
  if (cell == Cell::None) {
    // A shadow-only range is copied from XferBuf into the shadow as it stands.
    std::memcpy(shadow + address, g_.XferBuf + address, count);
    return CellWrite::Done;
  }
  bool sent = false;
  const auto transfer = [&] {
    bool confirmed = SendRegs(address, count, 0);
    // A write never sent returns before the shadow is touched, but one that went out unconfirmed
    // still updates the shadow.
    sent = confirmed || sent_;
    if (!sent) return false;
    // XferBuf takes what the chip returns; a read-back that did not come leaves the
    // value written there.
    if (readBack && confirmed) confirmed = ReadRegs(address, count, 0);
    for (int a = address; a < address + count; ++a) {
      const uint8_t mask = g_.RegMask[a];
      // When read-back was asked for but not confirmed, the written value is masked to the
      // implemented bits: 0xFF with mask 0x0F stores 0x0F. Otherwise the XferBuf value is stored,
      // which after a confirmed read-back is the chip's own.
      shadow[a] = readBack && !confirmed && mask ? g_.XferBuf[a] & mask : g_.XferBuf[a];
      // Only channel 0 is marked, because the marks use channel 0's link serial.
      if (channel == 0) MarkFromChip(a);
    }
    return confirmed;
  };
  switch (InCellBank(address, transfer)) {
    case BankedExchange::Done: return CellWrite::Done;
    case BankedExchange::NotSelected: return CellWrite::NotSent;
    case BankedExchange::Failed: return sent ? CellWrite::Unconfirmed : CellWrite::NotSent;
    case BankedExchange::NotPutBack: return CellWrite::NotPutBack;
  }
  return CellWrite::NotSent;
}

BoardCommands::BankedExchange BoardCommands::InCellBank(int address, const std::function<bool()>& transfer) {
  const Cell cell = CellAt(address);
  // The bank the chip is on decides where the bytes land: 7Fh is read first when the
  // shadow has not taken it from the chip on this link.
  if (cell != Cell::Register && !KnowCell(BankRegister, 0)) return BankedExchange::NotSelected;
  uint8_t& r7f = g_.Channels[0].RegShadow[BankRegister];
  const uint8_t bank = cell == Cell::Bank1 ? 1 : 0;
  if (cell == Cell::Register || (r7f & 0x01) == bank)
    return transfer() ? BankedExchange::Done : BankedExchange::Failed;
  // The bank is switched for this exchange alone: the shadow of 7Fh keeps its value
  // unless the chip is left on the other bank.
  const uint8_t kept = r7f;
  // Only bit 0 changes: with 7Fh at 0x12 and bank 1 wanted, 0x13 is sent.
  const uint8_t selected = static_cast<uint8_t>((kept & 0xFE) | bank);
  g_.XferBuf[BankRegister] = selected;
  if (!SendRegs(BankRegister, 1, 0)) {
    // The switch packet went out without a confirmation, so the chip may already be on the new
    // bank.
    if (sent_) r7f = selected;
    return BankedExchange::NotSelected;
  }
  if (!transfer()) {
    // A failed transfer skips the switch back, so the shadow records the chip as left on the bank
    // selected.
    r7f = selected;
    return BankedExchange::Failed;
  }
  g_.XferBuf[BankRegister] = kept;
  if (SendRegs(BankRegister, 1, 0)) return BankedExchange::Done;
  // If the restore packet was never sent, the chip is still on the selected bank. If it went out
  // unconfirmed, the shadow keeps the old value.
  if (!sent_) r7f = selected;
  return BankedExchange::NotPutBack;
}

bool BoardCommands::CellFromChip(int address) const {
  if (CellAt(address) == Cell::None) return true;
  const Devc& d = g_.Channels[0].Devc;
  // A mark counts only when it equals the current link serial. Marks from another serial, marks
  // cleared by ForgetCell, and every mark while the serial is 0 leave the cell unknown.
  return d.LinkSerial != 0 && g_.RegFromChip[address] == d.LinkSerial;
}

void BoardCommands::MarkFromChip(int address) {
  if (address >= 0 && address < RegShadowSize) g_.RegFromChip[address] = g_.Channels[0].Devc.LinkSerial;
}

void BoardCommands::ForgetCell(int address) {
  if (address >= 0 && address < RegShadowSize) g_.RegFromChip[address] = 0;
}

bool BoardCommands::KnowCell(int address, uint8_t field) {
  // With no board, or with an address out of range, there is nothing to learn, so the cell is
  // treated as known.
  if (address < 0 || address >= RegShadowSize || !Connected()) return true;
  // A register the definition does not describe keeps all eight bits.
  const uint8_t implemented = g_.RegMask[address] ? g_.RegMask[address] : 0xFF;
  // No read is needed when the field covers every implemented bit, since the whole value is
  // replaced, or when the cell was read on this link. For example, mask 0x0F with field 0x0F skips
  // the read.
  if ((implemented & ~field) == 0 || CellFromChip(address)) return true;
  const auto read = [&] {
    if (!ReadRegs(address, 1, 0)) return false;
    g_.Channels[0].RegShadow[address] = g_.XferBuf[address];
    MarkFromChip(address);
    return true;
  };
  return InCellBank(address, read) == BankedExchange::Done;
}

uint8_t BoardCommands::ChipValue(int address) {
  // A field of 0 forces a read unless the cell is already known; the shadow value is returned even
  // when that read failed.
  KnowCell(address, 0x00);
  return address >= 0 && address < RegShadowSize ? g_.Channels[0].RegShadow[address] : 0;
}

BoardCommands::CellWrite BoardCommands::PutBits(int address, uint8_t field, uint8_t bits, int channel,
                                                bool readBack) {
  // On channel 0 the chip's bits outside the field are learned first, so the merge keeps them.
  if (channel == 0 && !KnowCell(address, field)) return CellWrite::NotSent;
  const uint8_t r = address >= 0 && address < RegShadowSize && channel >= 0 && channel < 3
                        ? g_.Channels[channel].RegShadow[address]
                        : 0;
  // Merge example: shadow 0xA5, field 0x0F and bits 0x03 give (0xA0 | 0x03) = 0xA3.
  return PutCell(address, static_cast<uint8_t>((r & ~field) | (bits & field)), channel, readBack);
}

bool BoardCommands::SendBits(int address, uint8_t bits) {
  if (address < 0 || address >= XferBufSize || !KnowCell(address, bits)) return false;
  // The bits can only be set here: the packet carries the shadow ORed with them, and the shadow
  // itself is left unchanged.
  g_.XferBuf[address] = g_.Channels[0].RegShadow[address] | bits;
  return SendRegs(address, 1, 0);
}

bool BoardCommands::SendRegs(int address, int count, int channel) {
  sent_ = false;
  return LinkUp(channel) && WriteTo(ChipBus, address, count);
}

bool BoardCommands::ReadRegs(int address, int count, int channel) {
  return LinkUp(channel) && ReadFrom(ChipBus, address, count);
}

bool BoardCommands::WriteBoardMem(int address, int count) {
  sent_ = false;
  if (!LinkUp(0)) return false;
  // Byte 5 carries the high byte of the board address; WriteTo puts the low byte in byte 3.
  g_.PacketBuf[5] = static_cast<uint8_t>(address >> 8);
  return WriteTo(BoardBus, address, count);
}

bool BoardCommands::ReadBoardMem(int address, int count) {
  if (!LinkUp(0)) return false;
  g_.PacketBuf[5] = static_cast<uint8_t>(address >> 8);
  return ReadFrom(BoardBus, address, count);
}

bool BoardCommands::WriteTo(uint8_t bus, int address, int count) {
  // A packet that would not fit, or a range outside XferBuf, is refused.
  if (count < 0 || count > MaxWriteCount || address < 0 || address + count > XferBufSize) return false;
  uint8_t* p = g_.PacketBuf;
  // Header layout: command byte C4h, 00h for a write, the bus, the address's low byte and the
  // count, with the data from byte 7 on.
  p[0] = 0xC4;
  p[1] = 0x00;
  p[2] = bus;
  p[3] = address & 0xFF;
  p[4] = count & 0xFF;
  // Bytes 5 and 6 keep what the buffer held.
  std::memcpy(p + 7, g_.XferBuf + address, count);
  return Exchange(Dev0(), count + 7, 64);
}

bool BoardCommands::ReadFrom(uint8_t bus, int address, int count) {
  if (count < 0 || count > MaxReadCount || address < 0 || address + count > XferBufSize) return false;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x01;
  p[2] = bus;
  p[3] = address & 0xFF;
  p[4] = count & 0xFF;
  // The reply is a status byte followed by the data, so count + 1 bytes are needed and the data is
  // copied from byte 1.
  if (!Exchange(Dev0(), count + 5, 64, 1 + count)) return false;
  std::memcpy(g_.XferBuf + address, p + 1, count);
  return true;
}

bool BoardCommands::ReadTS() {
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x01;
  p[2] = ChipBus;
  // Reads two bytes from chip address 06h. The data stays in PacketBuf, and Status() decides the
  // result.
  p[3] = 0x06;
  p[4] = 0x02;
  return Exchange(Dev0(), 6, 64, 3) && Status();
}

bool BoardCommands::StartStream(uint8_t mode) {
  uint16_t irqen = g_.Fields.IRQEN.Address;
  uint16_t ts = g_.Fields.TS.Address;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x02;
  p[2] = mode;
  // The start packet carries the current XferBuf values of the IRQEN and TS registers; an address
  // past the buffer sends 0 instead.
  p[3] = irqen < XferBufSize ? g_.XferBuf[irqen] : 0;
  p[4] = ts < XferBufSize ? g_.XferBuf[ts] : 0;
  if (!Exchange(Dev0(), 5, 64)) return false;
  bool ok = Status();
  // Whatever the status: the IRQEN register gets bits 4 and 2 set, and the shadow
  // takes them once the packet went out. Without an IRQEN field there is no such
  // register, and register 0 is left alone.
  if (g_.Fields.IRQEN.Defined && irqen < XferBufSize) PutBits(irqen, 0x14, 0x14, 0, false);
  return ok;
}

int BoardCommands::ReadStream(int channel, const std::function<void(int)>& whilePausing) {
  // An out-of-range channel falls back to channel 0.
  if (channel < 0 || channel > 2) channel = 0;
  Devc& d = g_.Channels[channel].Devc;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x04;
  // More than 10 ms pass from the poll's start before it returns; the transfer's own
  // time counts towards them.
  const int64_t start = clock_.SteadyUs();
  if (!Exchange(d, 2, 64)) return 0;
  // A count above 21 means no samples, since 21 samples of 3 bytes plus the count byte fill 64.
  // The count is then capped by what arrived: 40 bytes received keep at most (40 - 1) / 3 = 13
  // samples.
  if (p[0] > 21) p[0] = 0;
  // Samples beyond the bytes that arrived are not taken.
  if (p[0] > (t_.Received - 1) / 3) p[0] = static_cast<uint8_t>((t_.Received - 1) / 3);
  // The count is kept: work done in the pause may use the packet buffer.
  const int count = p[0];
  if (whilePausing) whilePausing(count);
  clock_.SleepUntilUs(start + 10'001);
  return count;
}

bool BoardCommands::StopStream() {
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x03;
  p[2] = 0x01;
  return Exchange(Dev0(), 6, 64) && Status();
}

bool BoardCommands::WriteAuxMem(int address, int count, int channel) {
  if (!LinkUp(channel)) return false;
  // The data comes from the start of XferBuf whatever the address, which goes in bytes 5 and 6,
  // high byte first.
  if (count < 0 || count > MaxWriteCount || count > XferBufSize) return false;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x09;
  p[2] = AuxBus;
  p[3] = 0x01;
  p[4] = count & 0xFF;
  p[5] = (address >> 8) & 0xFF;
  p[6] = address & 0xFF;
  std::memcpy(p + 7, g_.XferBuf, count);
  return Exchange(Dev0(), count + 7, 64) && Status();
}

bool BoardCommands::ReadAuxMem(int address, int channel) {
  if (!LinkUp(channel)) return false;
  // The 32 bytes read land at XferBuf[address], so that whole range must fit in the buffer.
  if (address < 0 || address + 32 > XferBufSize) return false;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x0A;
  p[2] = AuxBus;
  p[3] = 0x02;
  p[4] = 0x20;
  p[5] = (address >> 8) & 0xFF;
  p[6] = address & 0xFF;
  // The reply carries the status and 32 data bytes: 33 bytes are read, so the last
  // data byte is the board's and not what the buffer held before.
  if (!Exchange(Dev0(), 7, 33, 33) || !Status()) return false;
  std::memcpy(g_.XferBuf + address, p + 1, 32);
  return true;
}

bool BoardCommands::ProbeAux(int channel) {
  if (!LinkUp(channel)) return false;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x00;
  p[2] = AuxBus;
  p[3] = 0x00;
  p[4] = 0x00;
  // The probe sends no data and reads a one-byte reply; Status() decides the result.
  return Exchange(Dev0(), 5, 1) && Status();
}

bool BoardCommands::UnlockAux(int channel) {
  if (!LinkUp(channel)) return false;
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xC4;
  p[1] = 0x00;
  p[2] = AuxBus;
  p[3] = 0x5A;
  p[4] = 0x01;
  // Bytes 5 and 6 are sent as the packet buffer holds them.
  p[7] = 0xA5;
  return Exchange(Dev0(), 8, 1) && Status();
}

bool BoardCommands::BoardNameExchange(Devc& d, int sendLen, QString& name) {
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xF9;
  p[1] = 0x05;
  // The request is zero-padded after its two command bytes up to sendLen: 8 bytes when asking for
  // the board name, 2 for the firmware name.
  if (sendLen > 2) std::memset(p + 2, 0, sendLen - 2);
  if (!Exchange(d, sendLen, 8, 8)) return false;
  name.clear();
  // Each of the 8 reply bytes becomes one character, zero bytes included.
  for (int i = 0; i < 8; ++i) name.append(QChar(p[i]));
  return true;
}

bool BoardCommands::ReadBoardName(Devc& d, QString& name) { return BoardNameExchange(d, 8, name); }

bool BoardCommands::ReadFirmwareName(Devc& d, QString& name) { return BoardNameExchange(d, 2, name); }

bool BoardCommands::ReadBoardStatus(Devc& d, uint8_t& s1, uint8_t& s2, uint8_t& s3) {
  uint8_t* p = g_.PacketBuf;
  p[0] = 0xB5;
  p[1] = 0x07;
  if (!Exchange(d, 3, 4, 4)) return false;
  // The three status bytes follow the reply's first byte.
  s1 = p[1];
  s2 = p[2];
  s3 = p[3];
  return true;
}
