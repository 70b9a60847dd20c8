#pragma once
// The chip set-up an I/Q calibration holds for. The readings of the AC calibration
// depend on the generator's clock, divider and period and on OP2's feedback; those
// of the DC calibration on the ADC's gain, reference and offset. "Calculate" keeps
// the set-up with its figures; CAP TEST measures only while the chip is still at it.
// The values are the chip's: a register not read on this link is read first.

#include <QString>
#include <QStringList>
#include <optional>

#include "common/impedance_state.h"

struct FieldDescriptors;
class TMx_UP;

// The fields (values 0) the AC and the DC calibration depend on; a field the chip
// definition does not name is left out.
ChipSetup AcSetupFields(const FieldDescriptors& f);
ChipSetup DcSetupFields(const FieldDescriptors& f);
// The fields with the values the chip holds now, each register read first when the
// shadow has not taken it from the chip on this link; nothing when such a read did
// not come through.
std::optional<ChipSetup> SetupInForce(TMx_UP& up, ChipSetup fields);
// The names of the fields of `kept` whose value the chip no longer holds; nothing
// when a read did not come through.
std::optional<QStringList> MovedSetup(TMx_UP& up, const ChipSetup& kept);

// What the user is told: a set-up that moved while "Calculate" measured (the
// calibration in force is kept), since it (CAP TEST does not start, or stops), or a
// set-up that could not be read.
QString MovedDuringCalculateText(const QStringList& moved);
QString MovedSinceCalculateText(const QStringList& moved, bool running);
inline const char* kSetupUnread = "The set-up could not be read from the board: the board did not answer";
