/*
 * Builds the body-fat test's CSV texts and writes them through WriteTextLines. A run fills
 * BodyFatState::LogLines with the header and rows, and WriteRunCsv writes them out with an
 * optional averages line. StoreChannelAverages keeps each channel's averages as texts in slot
 * AverageCount, and WriteAverageFile later writes slots 0 up to that count.
 */
#include "impedance/bodyfat_files.h"

#include <QStringList>
#include <algorithm>

#include "common/figure_text.h"
#include "common/text_encoding.h"
#include "impedance/impedance_math.h"
#include "impedance/run_logs.h"
#include "platform/clock.h"

QString BodyFatLogHeader() {
  return QString::fromUtf8(
      "筆數,時間,Rref(OHM),Frequency(Hz),ADC1_0,ADC2_0,ADC3_0,ADC4_0,I0,Q0,Y0,Theta0,ADC1_1,ADC2_1,ADC3_1,ADC4_1,"
      "I1,Q1,Y1,Theta1,Gain,DUTΘ,IMP");
}

QString BodyFatLogName(const QString& programDir, int channel, const QDateTime& local) {
  return UnusedLogName(InProgramFolder(programDir, "ACReg" + QString::number(channel) + '-' + FileStamp(local)));
}

QString ReadoutColumns(const std::array<QString, 8>& texts) {
  return QStringList(texts.begin(), texts.end()).join(',');
}

namespace {
// A value that is no figure, such as NoFigure, gives an empty field rather than a number.
QString GeneralFigure(double value) { return IsFigure(value) ? FormatGeneral(value) : QString(); }
}  // namespace

QString BodyFatLogRow(int number, const QString& time, const QString& rrefText, const QString& freqText,
                      const QString& calibrationColumns, const QString& sampleColumns, const QString& gainText,
                      double dutPhase, double impedance) {
  // 1 + 1 + 1 + 1 + 8 + 8 + 1 + 1 + 1 = 23 fields, matching the header's 23 columns.
  return QStringList{QString::number(number), time,      rrefText,
                     freqText,                calibrationColumns, sampleColumns,
                     gainText,                GeneralFigure(dutPhase), GeneralFigure(impedance)}
      .join(',');
}

void WriteRunCsv(const BodyFatState& s, int count, const QString& fileName, const QString& averagesLine) {
  // An empty row 1 means no sample was stored, so not even the header is written.
  if (s.LogLines[1].isEmpty()) return;
  QStringList lines;
  // The clamp keeps the index inside LogLines; with count 5, the header and rows 1..5 are written
  // unless an empty entry comes first.
  const int last = std::min(count, BodyFatState::LogLineCount - 1);
  for (int i = 0; i <= last && !s.LogLines[i].isEmpty(); ++i) lines << s.LogLines[i];
  if (!averagesLine.isEmpty()) lines << averagesLine;
  WriteTextLines(fileName, lines);
}

BodyFatAverages ChannelAverages(const double sums[4], int count) {
  return {CheckedDiv(sums[0], count), CheckedDiv(sums[1], count), CheckedDiv(sums[2], count),
          CheckedDiv(sums[3], count)};
}

QString AveragesLine(const BodyFatAverages& a) {
  // Eight commas put I0 in field 9, under the header's I0; Q0 is field 10, and seven more commas
  // put I1 in field 17.
  return "Average,,,,,,,," + FigureText(a.I0) + ',' + FigureText(a.Q0) + ",,,,,,," + FigureText(a.I1) + ',' +
         FigureText(a.Q1);
}

void StoreChannelAverages(BodyFatState& s, const BodyFatAverages& a) {
  // Past MaxAverages, a channel's averages are dropped.
  if (s.AverageCount < 0 || s.AverageCount >= BodyFatState::MaxAverages) return;
  const int k = s.AverageCount++;
  s.CalI[k] = FigureText(a.I0);
  s.CalQ[k] = FigureText(a.Q0);
  s.TestI[k] = FigureText(a.I1);
  s.TestQ[k] = FigureText(a.Q1);
}

QString WriteAverageFile(const BodyFatState& s, const QString& programDir, Clock& clock) {
  const QString name = UnusedLogName(InProgramFolder(programDir, "MxAverage" + FileStamp(clock.LocalNow())));
  QStringList lines{QStringLiteral("Item,Cal_I,Cal_Q,Test_I,Test_Q")};
  // The clamp keeps the loop inside the text arrays for any AverageCount.
  const int count = std::clamp(s.AverageCount, 0, BodyFatState::MaxAverages);
  for (int k = 0; k < count; ++k)
    lines << QString::number(k + 1) + ',' + s.CalI[k] + ',' + s.CalQ[k] + ',' + s.TestI[k] + ',' + s.TestQ[k];
  WriteTextLines(name, lines);
  return name;
}
