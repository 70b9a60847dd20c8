/*
 * A panel that charts a wave table loaded from a .ram file. LoadAsDac picks the file, writes its
 * words to the chip through WaveRamWrite and, only on success, keeps them and draws. DataUpdate
 * runs on every refresh: it re-reads the supply code, the source voltage edit and the DGRP
 * register, then redraws. Generator plots words 0..LastPoint, either as DAC codes or as
 * millivolts; the unit button switches between the two.
 */
#include "block_panels/wave_viewer.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "block_panels/digit_edit.h"
#include "block_panels/wave_chart.h"
#include "block_panels/wave_files.h"
#include "block_panels/wave_memory.h"
#include "common/errors.h"
#include "common/handler_guard.h"
#include "common/text_encoding.h"
#include "kit/bench.h"
#include "link/mx_up.h"
#include "platform/dialogs.h"

TShowWaveForm::TShowWaveForm(Bench& program, QWidget* parent)
    : TPanelForm(program, "ShowWaveForm", QString::fromUtf8("ShowWaveForm--From Load Ram Button "), parent) {
  edtDacSource = DigitEdit(P, this, "edtDacSource", "3300", 5, [this] { edtDacSourceKeyPress(); },
                           [this] { edtDacSourceExit(); });
  // Room for seven digits plus a margin.
  edtDacSource->setFixedWidth(edtDacSource->fontMetrics().horizontalAdvance("0000000") + 16);
  btnChangeUint = new QPushButton("Show Voltage", this);
  btnChangeUint->setObjectName("btnChangeUint");
  // Wide enough for either caption that the button switches between.
  btnChangeUint->setMinimumWidth(
      std::max(btnChangeUint->fontMetrics().horizontalAdvance("Show Voltage"), btnChangeUint->fontMetrics().horizontalAdvance("Show Core")) + 24);
  connect(btnChangeUint, &QPushButton::clicked, this, GuardedSlot(P, [this] { btnChangeUintClick(); }));
  chartWaveform = new TWaveChart(this);

  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  top->addWidget(new QLabel("DAC source voltage(mV)=", this));
  top->addWidget(edtDacSource);
  top->addSpacing(12);
  top->addWidget(btnChangeUint);
  top->addStretch();
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(10, 10, 10, 10);
  page->setSpacing(10);
  page->addLayout(top);
  page->addWidget(chartWaveform, 1);
  resize(sizeHint());
}

void TShowWaveForm::FormCreate() {
  ShowVoltage = 0;
  LastPoint = 127;
}

void TShowWaveForm::FormClose() {}

void TShowWaveForm::FollowDgrp() {
  // LastPoint follows register 14's DGRP, so the chart spans the period the chip plays; a DGRP of
  // 0 reads as 1.
  const uint8_t g = static_cast<uint8_t>(DgrpOf(P.Mx_UP->GetReg(WaveReg::Dgrp, 0)));
  if (g != LastPoint) LastPoint = g;
}

bool TShowWaveForm::LoadAsDac() {
  const JobGate::Hold job = P.StartBoardJob(this, "Load RAM");
  // Without a hold, the load does nothing and returns false.
  if (!job) return false;
  FileDialogRequest request;
  request.defaultExt = "ram";
  request.filter = "*.ram|*.ram";
  const QString path = P.dialogs().OpenFileName(this, request);
  // A cancelled dialog, which gives an empty path, or a file that no longer exists leaves the
  // viewer as it was.
  if (path.isEmpty() || !QFile::exists(path)) return false;
  const WaveTable words = RamArrayWords(ReadTextLines(path));
  const bool loaded =
      WaveRamWrite(*P.Mx_UP, words, WaveRunBitsWithGen4, [this] { P.Refresh(RefreshView::MemoryView); });
  // The register view shows registers 13 and 127 as the write left them.
  P.Refresh(RefreshView::RegisterView);
  // A load that did not reach the chip leaves the viewer as it was, and closed.
  if (!loaded) {
    P.dialogs().MessageBox(this, kWaveRamWriteFail, QCoreApplication::applicationName(), MB_OK);
    return false;
  }
  WaveWords = words;
  // EditInteger raises EConvertError on a non-number, and by this point the chip already holds the
  // words.
  SourceMv = EditInteger(edtDacSource->text());
  FollowDgrp();
  Generator();
  return true;
}

void TShowWaveForm::Generator() {
  QVector<double> x, y;
  // Plots at most 128 points; for example, DGRP 63 gives points 0..63.
  for (int i = 0; i <= LastPoint && i < WaveTableSize; ++i) {
    uint16_t& w = WaveWords[i];
    // Clamps the kept words in place to codes 1..4095: words 65521..65535 become 65520, and words
    // 0..15 become 16.
    if (w / 16.0 > 4095) w = 65520;
    if (w / 16.0 < 1) w = 16;
    x << i;
    // In millivolts, a word is scaled as word x SourceMv / 4095 / 16; for example, word 65520
    // (code 4095) at 3300 mV plots 3300.
    y << (ShowVoltage ? static_cast<double>(static_cast<long double>(w) * SourceMv / 4095 / 16) : w / 16.0);
  }
  chartWaveform->SetPoints(x, y);
}

void TShowWaveForm::DataUpdate() {
  // Only supply codes 0..7 map to a voltage; any other code leaves the edit's text as it is.
  if (std::optional<int> mv = SourceMillivoltsOf(P.G.Fields.VDDAX.Value)) edtDacSource->setText(QString::number(*mv));
  // The refresh runs inside every register write: an edit without a number keeps the
  // previous source voltage rather than breaking the refresh of the other windows.
  bool ok = false;
  const int v = edtDacSource->text().trimmed().toInt(&ok);
  if (ok) SourceMv = v;
  FollowDgrp();
  Generator();
}

// Returns true only when a new valid voltage was taken. A value below 1 is refused and the
// previous value restored, and an unchanged value returns false, so no redraw happens.
bool TShowWaveForm::CheckDacSource() {
  const int v = EditInteger(edtDacSource->text());
  if (v < 1) {
    P.dialogs().MessageBox(this, "DAC source voltage Out Range", QCoreApplication::applicationName(), MB_OK);
    edtDacSource->setText(QString::number(SourceMv));
    return false;
  }
  if (v == SourceMv) return false;
  SourceMv = v;
  edtDacSource->setText(QString::number(v));
  return true;
}

void TShowWaveForm::edtDacSourceExit() { CheckDacSource(); }

void TShowWaveForm::edtDacSourceKeyPress() {
  if (CheckDacSource()) Generator();
}

void TShowWaveForm::btnChangeUintClick() {
  ShowVoltage = !ShowVoltage;
  // The codes axis uses CodesBlank, so a zero label shows as empty.
  chartWaveform->SetAxisFormat(ShowVoltage ? AxisFormat::Millivolts : AxisFormat::CodesBlank);
  btnChangeUint->setText(ShowVoltage ? "Show Core" : "Show Voltage");
  Generator();
}
