/*
 * Binds panel controls to register fields on channel 0. Pure byte arithmetic feeds the shadow
 * reads and the masked writes on TMx_UP. WriteField builds both its mask and its value by
 * composing into a zero byte, so only the field's bits go into either. WriteFieldBit composes
 * against the shadow byte and masks a single bit. The refresh steps store shadow reads in
 * TRegField::Value, which the controls paint.
 */
#include "block_panels/field_binding.h"

#include <algorithm>

#include "link/mx_up.h"

namespace {
constexpr int Channel = 0;
constexpr int MaxCodeDigits = 32;

// Widths of 8 and more cap at 256, and negative widths count as 0. Example: width 3 gives 8, and
// width -2 gives 1.
int PositionsOfWidth(int width) { return width >= 8 ? 256 : 1 << std::max(width, 0); }
}  // namespace

uint8_t FieldValue(const TRegField& f, uint8_t reg) { return f.Shift >= 8 ? 0 : f.From(reg); }

bool FieldWritable(const TRegField& f) { return f.Defined != 0 && f.Width > 0 && f.Shift < 8; }

uint8_t ComposeField(const TRegField& f, uint8_t reg, int value) {
  if (f.Shift >= 8) return reg;
  // Into keeps only the field's bits of the value.
  return f.Into(reg, static_cast<uint8_t>(value));
}

uint8_t ComposeBit(const TRegField& f, uint8_t reg, int bit, BitOp op) {
  int pos = f.Shift + bit;
  // Example: shift 5 and bit 3 give pos 8, which is outside the byte, so reg comes back unchanged.
  if (bit < 0 || pos >= 8) return reg;
  auto b = static_cast<uint8_t>(1u << pos);
  switch (op) {
    case BitOp::Clear: return static_cast<uint8_t>(reg & ~b);
    case BitOp::Set: return static_cast<uint8_t>(reg | b);
    case BitOp::Invert: return static_cast<uint8_t>(reg ^ b);
  }
  return reg;
}

uint8_t ToggledValue(uint8_t cached) { return cached == 0 ? 1 : 0; }

int FieldPositions(const TRegField& f) { return PositionsOfWidth(f.Width); }

int PaintedPosition(int v, int count) { return v >= 0 && v < count ? v : 0; }

int CheckedChoice(const TRegField& f, int k) { return k >= 0 && k <= f.Mask() ? k : f.Value; }

QString BinaryCode(int value, int digits) {
  if (digits < 1) return {};
  if (digits > MaxCodeDigits) digits = MaxCodeDigits;
  auto bits = static_cast<uint32_t>(value);
  QString s(digits, '0');
  for (int i = 0; i < digits; ++i)
    if ((bits >> (digits - 1 - i)) & 1u) s[i] = '1';
  return s;
}

int PositionOfCode(const QString& text, int width) {
  int found = 0;
  // The scan never stops early, so a later match wins. No match gives 0, the same as a match at
  // position 0.
  for (int i = 0; i < PositionsOfWidth(width); ++i)
    if (BinaryCode(i, width) == text) found = i;
  return found;
}

uint8_t ReadField(const TMx_UP& up, const TRegField& f) { return FieldValue(f, up.GetReg(f.Address, Channel)); }

bool WriteField(TMx_UP& up, const TRegField& f, int value) {
  if (!FieldWritable(f)) return false;
  // Composing 0xFF into a zero byte gives the field's mask. Example: shift 2 and width 3 give mask
  // 0x1C.
  up.WriteField(f.Address, ComposeField(f, 0x00, 0xFF), ComposeField(f, 0x00, value), Channel);
  return true;
}

bool WriteFieldBit(TMx_UP& up, const TRegField& f, int bit, BitOp op) {
  if (f.Defined == 0 || bit < 0 || f.Shift + bit >= 8) return false;
  // The bit takes the value the click asks for against the bit shown (an inverted
  // switch shows the other state); the other bits keep the chip's.
  const auto b = static_cast<uint8_t>(1u << (f.Shift + bit));
  up.WriteField(f.Address, b, ComposeBit(f, up.GetReg(f.Address, Channel), bit, op), Channel);
  return true;
}

bool RefreshField(const TMx_UP& up, TRegField& f, Repaint when) {
  uint8_t v = ReadField(up, f);
  bool changed = v != f.Value;
  f.Value = v;
  return when == Repaint::Always || changed;
}

bool RefreshFields(const TMx_UP& up, std::initializer_list<TRegField*> fields) {
  bool changed = false;
  // The comparison comes before ||, so every field is still read after a difference is found.
  for (TRegField* f : fields) changed = ReadField(up, *f) != f->Value || changed;
  if (!changed) return false;
  for (TRegField* f : fields) f->Value = ReadField(up, *f);
  return true;
}
