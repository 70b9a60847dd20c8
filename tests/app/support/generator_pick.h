#pragma once
// The waveform generator set by hand on its panel, as the user does it: a divider
// picked in "CLKD_ComboBox" (2^index) and DGRP typed into "T_DGRP" with Enter.

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/program.h"
#include "block_panels/wave_generator.h"

inline void PickGenerator(Program& p, int divider, int dgrp) {
  QComboBox* div = p.WaveGenForm->findChild<QComboBox*>("CLKD_ComboBox");
  div->setCurrentIndex(divider);
  emit div->activated(divider);
  QLineEdit* e = p.WaveGenForm->findChild<QLineEdit*>("T_DGRP");
  e->setText(QString::number(dgrp));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(e, &enter);
}

// The generator at 1 kHz nominal (8 MHz / 2^6 / 125), where the body-fat test left it
// at its own frequency.
inline void GeneratorAt1kHz(Program& p) { PickGenerator(p, 6, 124); }
