#pragma once
// The temperature test set for one mode of the user's own, its calibrator row used: in
// the register columns the gain x1 (10h 08h) and AI1 against VSS (13h 1Eh), no delay,
// the reference 2.4 V.

#include <QChar>

#include "instruments/calibrator_grid.h"
#include "instruments/step_grid.h"
#include "instruments/step_tables.h"
#include "instruments/temperature_test.h"

inline void SetOneModeOnAi1(TTMP* tmp, TFLUKE* fluke) {
  tmp->EModenum->setText("1");
  tmp->EModenumKeyPress(QChar(13));
  TStepGrid* reg = tmp->RegChg;
  reg->SetCells(1, 0, "10");
  reg->SetCells(2, 0, "13");
  reg->SetCells(1, 1, "08");
  reg->SetCells(2, 1, "1E");
  reg->SetCells(DelayColumn, 1, "0");
  reg->SetCells(AcmColumn, 1, "2.4");
  fluke->FlukeGd->SetCells(1, 1, "1");
}
