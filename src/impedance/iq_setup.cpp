/*
 * Builds the lists of register fields that each I/Q calibration depends on, reads their values
 * from the chip, and compares a kept list with the chip to name the fields that moved, along with
 * the texts that tell the user. AcSetupFields and DcSetupFields return lists whose values are 0.
 * SetupInForce fills the values in. MovedSetup calls SetupInForce on the kept list and compares
 * the two entry by entry in the same order, so a kept list must come from the same builder as the
 * one it is checked against.
 */
#include "impedance/iq_setup.h"

#include "common/field_descriptors.h"
#include "link/mx_up.h"

namespace {

SetupField Fixed(const char* name, int address, uint8_t bits) {
  return {QString::fromLatin1(name), static_cast<uint16_t>(address), bits, 0};
}

void AddDefined(ChipSetup& setup, const char* name, const TRegField& f) {
  // A field the definition leaves undefined, whose shift does not fit within a byte, or whose
  // address lies past the register shadow is left out of the set-up rather than read.
  if (f.Defined == 0 || f.Shift >= 8 || f.Address >= RegShadowSize) return;
  setup.push_back({QString::fromLatin1(name), f.Address, f.Into(0x00, 0xFF), 0});
}

}  // namespace

ChipSetup AcSetupFields(const FieldDescriptors& f) {
  // The generator's registers are fixed in the program; OP2's feedback is the
  // definition's field.
  ChipSetup s = {Fixed("the generator's clock (CLKS)", GeneratorClockRegister, ClockSelectionBits),
                 Fixed("the generator's divider (DGDIV)", GeneratorControlRegister, DividerIndexBits),
                 Fixed("the generator's period (DGRP)", GeneratorPeriodRegister, DgrpBits)};
  AddDefined(s, "OP2's feedback (RFB2)", f.RFB2);
  return s;
}

ChipSetup DcSetupFields(const FieldDescriptors& f) {
  ChipSetup s;
  AddDefined(s, "the ADC's gain (PGA)", f.PGA);
  AddDefined(s, "the ADC's gain (AD1GN)", f.AD1GN);
  AddDefined(s, "the ADC's reference scale (VR1GN)", f.VR1GN);
  AddDefined(s, "the ADC's positive reference (VR1P)", f.VR1P);
  AddDefined(s, "the ADC's negative reference (VR1N)", f.VR1N);
  AddDefined(s, "the ADC's offset (DC1S)", f.DC1S);
  return s;
}

std::optional<ChipSetup> SetupInForce(TMx_UP& up, ChipSetup fields) {
  for (SetupField& f : fields) {
    // One register that cannot be read makes the whole set-up unknown: nothing is returned instead
    // of a partial list.
    if (!up.KnowCell(f.Address, 0x00)) return std::nullopt;
    f.Value = up.GetReg(f.Address, 0) & f.Bits;
  }
  return fields;
}

std::optional<QStringList> MovedSetup(TMx_UP& up, const ChipSetup& kept) {
  const std::optional<ChipSetup> now = SetupInForce(up, kept);
  if (!now) return std::nullopt;
  QStringList moved;
  for (size_t k = 0; k < kept.size(); ++k)
    if ((*now)[k].Value != kept[k].Value) moved << kept[k].Name;
  // Empty when every kept value still holds. The caller tells that apart from nothing, which means
  // a read failed.
  return moved;
}

QString MovedDuringCalculateText(const QStringList& moved) {
  return moved.join(", ") + " changed while \"Calculate\" measured: the calibration in force is kept";
}

QString MovedSinceCalculateText(const QStringList& moved, bool running) {
  // The same names serve both cases; only the opening differs, by whether a run was already going.
  return QString(running ? "CAP TEST stopped: " : "CAP TEST did not start: ") + moved.join(", ") +
         " changed since \"Calculate\"; \"Calculate\" again at this set-up";
}
