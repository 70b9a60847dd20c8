/*
 * Turns the register shadow of channel 0 into two text dumps, reads the RAM array dump back, and
 * loads a register dump into the chip. RegisterFileLines and RamArrayFileLines read the shadow
 * only through ShadowAt. RamArrayFileBytes reads the array layout by fixed character columns.
 * LoadRegisterLines parses each line with ParseRegisterFileLine and writes it through
 * TMx_UP::PutCell. RegisterLoadFailText turns the failure that LoadRegisterLines returns into the
 * user's message.
 */
#include "link/register_files.h"

#include "common/globals.h"
#include "common/line_tokens.h"
#include "common/number_text.h"
#include "link/mx_up.h"

uint8_t ShadowAt(const Globals& g, int address) {
  // Negative addresses and those at or past RegShadowSize read as 0, so callers may pass any int.
  return address >= 0 && address < RegShadowSize ? g.Channels[0].RegShadow[address] : 0;
}

QStringList RegisterFileLines(const Globals& g) {
  QStringList lines;
  // Only addresses flagged in RegIsBit give a line, in ascending order; address 7Fh holding 1
  // gives "07FH 001H".
  for (int a = 0; a < RegIsBitSize; ++a)
    if (g.RegIsBit[a])
      lines << IntToHexW(static_cast<uint16_t>(a), 3) + "H " + IntToHexW(ShadowAt(g, a), 3) + "H";
  return lines;
}

QStringList RamArrayFileLines(const Globals& g) {
  QStringList lines;
  for (int b = 0; b < 2; ++b) {
    lines << QStringLiteral("unsigned char Bank%1_Array[128]={").arg(b);
    for (int line = 0; line < 8; ++line) {
      QString text;
      for (int i = 0; i < 16; ++i) {
        const int a = b * 256 + 0x80 + 16 * line + i;
        const bool last = line == 7 && i == 15;
        const uint8_t mask = g.RegMask[a];
        // The byte is masked before printing, and a cell whose mask is 0 prints "-" instead of a
        // value.
        text += mask ? "0x" + IntToHexW(ShadowAt(g, a) & mask, 2) : QStringLiteral("-");
        if (!last) text += ',';
      }
      lines << text;
    }
    // Each bank closes with "};" and an empty line, giving 11 lines per bank; RamArrayFileBytes
    // depends on this when it reads bank 1's rows from index 12.
    lines << "};" << QString();
  }
  return lines;
}

std::optional<RegisterFileEntry> ParseRegisterFileLine(const QString& line) {
  LineRec rec;
  SetLineText(rec, UpperAscii(line));
  int32_t address = 0;
  int32_t value = 0;
  // A line missing either number gives nothing, and LoadRegisterLines skips such lines.
  if (!ParseNumber(LineWord(rec, 1), address) || !ParseNumber(LineWord(rec, 2), value)) return std::nullopt;
  // Both numbers are truncated, so a value of 1FFh is stored as FFh.
  return RegisterFileEntry{static_cast<uint16_t>(address), static_cast<uint8_t>(value)};
}

bool PutRegister(TMx_UP& up, int address, uint8_t value) {
  // Only Done counts; every other CellWrite result, including NotPutBack, gives false.
  return up.PutCell(address, value, 0, false) == BoardCommands::CellWrite::Done;
}

QString NotConnectedReason() { return QStringLiteral("the board is not connected; \"USB Scan\" connects it"); }

QString NotConnectedText(const QString& what) { return what + " Fail: " + NotConnectedReason(); }

std::optional<RegisterLoadFailure> LoadRegisterLines(TMx_UP& up, const QStringList& lines) {
  using Cell = BoardCommands::Cell;
  using CellWrite = BoardCommands::CellWrite;
  // Lines that name no chip cell would still reach the shadow: none is taken.
  if (!up.Connected()) return RegisterLoadFailure{.NotConnected = true};
  if (up.PutBits(BankRegister, 0x01, 0x00, 0, false) != CellWrite::Done || !PutRegister(up, 0x3E, 0))
    return RegisterLoadFailure{};
  for (int i = 0; i < lines.size(); ++i) {
    std::optional<RegisterFileEntry> e = ParseRegisterFileLine(lines[i]);
    // Unparsable lines and addresses beyond the shadow are skipped without ending the load.
    if (!e || e->Address >= RegShadowSize) continue;
    // The bank selected before this write is read from GetReg, so it can be compared with the
    // line's own bank once the write has failed.
    const uint8_t bank = up.GetReg(BankRegister, 0) & 0x01;
    const CellWrite w = up.PutCell(e->Address, e->Value, 0, false);
    if (w == CellWrite::Done) continue;
    // Line is 1-based (i+1), so RegisterLoadFailText can quote lines[Line-1].
    RegisterLoadFailure f{i + 1, w, -1};
    // A RAM line of the other bank had 7Fh switched for it: the chip stays there when
    // the switch went out and 7Fh was not put back.
    const Cell cell = BoardCommands::CellAt(e->Address);
    const int lineBank = cell == Cell::Bank1 ? 1 : 0;
    const bool switched = (cell == Cell::Bank0 || cell == Cell::Bank1) && lineBank != bank;
    // BankLeft is set only for a RAM line of the other bank whose write left 7Fh changed, either
    // by report (NotPutBack) or because GetReg now shows a different bank.
    if (switched && (w == CellWrite::NotPutBack || (up.GetReg(BankRegister, 0) & 0x01) != bank)) f.BankLeft = lineBank;
    return f;
  }
  return std::nullopt;
}

QString RegisterLoadFailText(const RegisterLoadFailure& failure, const QStringList& lines, const QString& file) {
  using CellWrite = BoardCommands::CellWrite;
  // An empty file name leaves no " in" part in the message.
  const QString where = file.isEmpty() ? QString() : " in " + file;
  const int line = failure.Line;
  if (failure.NotConnected) return "Load REG Fail" + where + " (no line of the file was sent): " + NotConnectedReason();
  if (line < 1 || line > lines.size())
    return "Load REG Fail" + where + ": the board did not answer; no line of the file was sent";
  QString what;
  switch (failure.How) {
    case CellWrite::Unconfirmed: what = QStringLiteral("its write was not confirmed by the board"); break;
    case CellWrite::NotPutBack: what = QStringLiteral("the line was written, but register 7Fh was not put back"); break;
    default: what = QStringLiteral("the line did not reach the chip"); break;
  }
  if (failure.BankLeft >= 0) what += QStringLiteral(" (the chip may be left on bank %1)").arg(failure.BankLeft);
  // One pass over the placeholders: a file name or line holding "%1" stays as it is.
  return QStringLiteral("Load REG Fail%1 at line %2 \"%3\": %4, and the lines after it were not sent")
      .arg(where, QString::number(line), lines[line - 1].trimmed(), what);
}

std::array<uint8_t, 256> RamArrayFileBytes(const QStringList& lines) {
  std::array<uint8_t, 256> bytes{};
  // A line too short for two characters at `at` reads as 0.
  auto hexPair = [](const QString& line, int at) -> uint8_t {
    if (at + 2 > line.size()) return 0;
    return static_cast<uint8_t>(HexStrToInt(line.mid(at, 2)));
  };
  // Line 1 is bank 0's header; three lines (closing, empty, bank 1's header) lie between.
  for (int bank = 0; bank < 2; ++bank)
    for (int r = 0; r < 8; ++r) {
      const int index = (bank == 0 ? 1 : 12) + r;
      const QString line = index < lines.size() ? lines[index] : QString();
      for (int j = 0; j < 8; ++j) {
        // Each 10-character column holds two "0xHH," items, with their digits at offsets 2 and 7;
        // column j=1 reads offsets 12 and 17.
        bytes[128 * bank + 16 * r + 2 * j] = hexPair(line, 10 * j + 2);
        bytes[128 * bank + 16 * r + 2 * j + 1] = hexPair(line, 10 * j + 7);
      }
    }
  return bytes;
}
