/*
 * Builds the I/Q test's CSV logs in an IQRunLogTable. StartRunLog empties the table, creates the
 * log folder and picks a stamped, unused file name with the header in entry 0. Rows are added
 * through AppendLogRow or AppendAcRow; when MaxRows rows are held, MakeRoom first writes the file
 * and starts a new one. DC and DC+AC(ADC) rows are added without a time, and StampPacketRows later
 * prefixes each one with its interpolated packet time. The row builders join the state's readings
 * and the control texts into comma-separated cells, with "." decimals.
 */
#include "impedance/run_logs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

#include "common/figure_text.h"
#include "common/errors.h"
#include "common/text_encoding.h"
#include "platform/clock.h"

namespace {

// Milliseconds of a date and time taken as they read, whatever their time zone.
qint64 NaiveMs(const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch(); }

// Three decimals, used for the phase angles and for Cs and Cp.
QString Theta3(double v) { return FormatFixed(v, 3); }

}  // namespace

QString InProgramFolder(const QString& programDir, const QString& name) {
  // A slash is inserted only when the folder is non-empty and lacks one: "C:/p" + "x" gives
  // "C:/p/x", and an empty folder gives the bare name.
  return programDir.isEmpty() || programDir.endsWith('/') ? programDir + name : programDir + '/' + name;
}

QString IQLogPrefix(IQLogKind kind) {
  switch (kind) {
    case IQLogKind::AC: return QStringLiteral("log/AC");
    case IQLogKind::DC: return QStringLiteral("log/DC");
    // DC1, and any value outside the enum, reaches the return after the switch.
    case IQLogKind::DC1: break;
  }
  return QStringLiteral("log/DC1");
}

QString IQLogHeader(IQLogKind kind) {
  switch (kind) {
    case IQLogKind::AC:
      return QString::fromUtf8(
          "筆數,時間,Rref(OHM),Frequency(Hz),Rs(OHM),Cs(nF),Rp(OHM),Cp(nF),ADC1_0,ADC1_1,ADC1_2,ADC2_0,ADC2_1,"
          "ADC2_2,ADC3_0,ADC3_1,ADC3_2,ADC4_0,ADC4_1,ADC4_2,I0,I1,I2,Q0,Q1,Q2,Y0,Y1,Y2,Theta0,Theta1,Theta2,"
          "Resd(OHM),Gain,DUTΘ,Zm,,");
    // Five fields: the time, then the four cells of DcLogRow.
    case IQLogKind::DC: return QString::fromUtf8("時間,ADC1,ADC2,DC GAIN,Strip DC R(ohm)");
    case IQLogKind::DC1: break;
  }
  // Fifteen fields: the number, the time, then the 13 cells of DcAdcLogRow. The AC header above
  // has 38 fields, matching AcLogRow, including its two trailing empty cells.
  return QString::fromUtf8("筆數,時間,Rref(OHM),Frequency(Hz),I0,I1,Q0,Q1,Y0,Y1,Theta0,Theta1,Resd(OHM),Gain,ADC");
}

QString FileStamp(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  return QString::asprintf("%04d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second());
}

QString Utc8TimeText(const QDateTime& utc) {
  // The fields are read in UTC after the shift, so the machine's zone plays no part. Milliseconds
  // follow a colon here, not a dot.
  const QDateTime t = utc.toUTC().addSecs(8 * 3600);
  const QDate d = t.date();
  const QTime h = t.time();
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d:%03d", d.year(), d.month(), d.day(), h.hour(), h.minute(),
                           h.second(), h.msec());
}

QString FormatRowTime(const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  return QString::asprintf("%04d%02d%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second(), t.msec());
}

QString InterpolatedRowTime(const QDateTime& prev, const QDateTime& now, int taken, int k) {
  // Example: prev 10:00:00.000, now 10:00:01.000, taken 4: k=1 gives 10:00:00.250 and k=4 gives
  // now. With taken ≤ 0 the result is now.
  const double p = static_cast<double>(NaiveMs(prev.isValid() ? prev : now));
  const double n = static_cast<double>(NaiveMs(now));
  const double ms = taken > 0 ? p + (n - p) / taken * k : n;
  // Converting back as UTC undoes NaiveMs, so the printed fields are the local wall-clock fields.
  return FormatRowTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::nearbyint(ms)), Qt::UTC));
}

QString UnusedLogName(const QString& stem) {
  QString name = stem + QStringLiteral(".CSV");
  // Tries "_2" up to "_9999"; past that it returns the last name tried, whether or not it exists.
  for (int n = 2; QFileInfo::exists(name) && n < 10000; ++n) name = stem + QStringLiteral("_%1.CSV").arg(n);
  return name;
}

void StartRunLog(IQRunLogTable& t, IQLogKind kind, const QString& programDir, Clock& clock) {
  // Clearing matters because WriteLogFile stops at the first empty entry.
  for (QString& line : t.LogLines) line.clear();
  t.Kind = kind;
  // Normalises ProgramDir to end in "/" (unless empty), so "log" and the prefixes append directly.
  t.ProgramDir = InProgramFolder(programDir, {});
  const QString folder = t.ProgramDir + QStringLiteral("log");
  if (!QDir(folder).exists() && !QDir().mkdir(folder)) throw EInOutError("Cannot create " + folder);
  t.RowTimeText = FileStamp(clock.LocalNow());
  t.LogFileName = UnusedLogName(t.ProgramDir + IQLogPrefix(kind) + t.RowTimeText);
  t.LogLines[0] = IQLogHeader(kind);
  t.LogCount = 0;
}

void StampSampleTime(IQRunLogTable& t, Clock& clock) { t.RowTimeText = Utc8TimeText(clock.UtcNow()); }

void MakeRoom(IQRunLogTable& t, Clock& clock) {
  if (t.LogCount >= IQRunLogTable::MaxRows) RollOverLog(t, clock);
}

void AppendLogRow(IQRunLogTable& t, const QString& row, Clock& clock) {
  MakeRoom(t, clock);
  t.LogCount += 1;
  t.LogLines[t.LogCount] = row;
}

void WriteLogFile(const IQRunLogTable& t, int count) {
  if (count <= 0 || t.LogLines[1].isEmpty()) return;
  QStringList lines;
  // The count bounds the loop because, after a roll-over, entries above LogCount can still hold
  // the previous file's rows.
  for (int i = 0; i <= std::min(count, IQRunLogTable::MaxRows) && !t.LogLines[i].isEmpty(); ++i)
    lines << t.LogLines[i];
  WriteTextLines(t.LogFileName, lines);
}

void RollOverLog(IQRunLogTable& t, Clock& clock) {
  WriteLogFile(t, t.LogCount);
  // Entry 0 keeps the header. The old rows are not cleared; new rows overwrite them.
  t.RowTimeText = FileStamp(clock.LocalNow());
  t.LogFileName = UnusedLogName(t.ProgramDir + IQLogPrefix(t.Kind) + t.RowTimeText);
  t.LogCount = 0;
}

int StampPacketRows(IQRunLogTable& t, int stampedCount, const QDateTime& prev, const QDateTime& now, int taken,
                    bool numbered) {
  if (taken <= 0) return stampedCount;
  const int last = std::min(t.LogCount, IQRunLogTable::MaxRows);
  for (int i = std::max(stampedCount, 0) + 1; i <= last; ++i) {
    // k = i - LogCount + taken, so the packet's last row gets now. Example: LogCount 10, taken 4,
    // stampedCount 6: rows 7..10 get k 1..4.
    QString prefix = InterpolatedRowTime(prev, now, taken, i - t.LogCount + taken) + ',';
    if (numbered) prefix = QString::number(i) + ',' + prefix;
    t.LogLines[i] = prefix + t.LogLines[i];
  }
  return t.LogCount;
}

QString AcLogRow(int number, const QString& time, const AcRowTexts& texts, const IQTestState& s, bool figures) {
  const ImpedanceFigures& z = s.Z;
  // A measurement without figures leaves their cells empty.
  const auto f2 = [figures](double v) { return figures ? FormatF(v) : QString(); };
  const auto f3 = [figures](double v) { return figures ? Theta3(v) : QString(); };
  QStringList f;
  f << QString::number(number) << time << texts.Rref << texts.Freq;
  f << f2(z.Rs) << f3(z.Cs) << f2(z.Rp) << f3(z.Cp);
  for (const QString& a : texts.Adc) f << a;
  for (const QString& v : texts.IQ) f << v;
  f << FormatF(s.Y0) << FormatF(s.Y1) << f2(s.Y2);
  f << Theta3(s.Theta0) << Theta3(s.Theta1) << f3(s.Theta2);
  f << FormatF(z.Resd) << FormatF(z.Gain) << f3(s.DutTheta) << f2(z.Zm) << QString() << QString();
  return f.join(',');
}

void AppendAcRow(IQRunLogTable& t, const AcRowTexts& texts, const IQTestState& s, Clock& clock, bool figures) {
  // The sample's time, before a roll-over puts the new file's stamp there.
  const QString time = t.RowTimeText;
  MakeRoom(t, clock);
  // The number is taken after MakeRoom, so a rolled-over file numbers from 1; AppendLogRow's own
  // MakeRoom then finds room.
  AppendLogRow(t, AcLogRow(t.LogCount + 1, time, texts, s, figures), clock);
}

QString DcLogRow(const QString& adc1Text, int32_t average, const QString& dcGainText, double strip) {
  // Four cells; StampPacketRows later prefixes the time, matching the five-field DC header.
  return QStringList{adc1Text, QString::number(average), dcGainText, FormatF(strip)}.join(',');
}

QString DcLogRowWithoutFigure(const QString& adc1Text, const QString& dcGainText) {
  // Keeps the same four-cell shape, so the columns stay aligned with full rows.
  return QStringList{adc1Text, QString(), dcGainText, QString()}.join(',');
}

// With no sample, the last cell is empty and the row still has 13 cells.
QString DcAdcLogRow(const DcAdcRowTexts& texts, const IQTestState& s, std::optional<int32_t> sample) {
  return QStringList{texts.Rref,
                     texts.Freq,
                     texts.I0,
                     texts.I1,
                     texts.Q0,
                     texts.Q1,
                     FormatF(s.Y0),
                     FormatF(s.Y1),
                     Theta3(s.Theta0),
                     Theta3(s.Theta1),
                     FormatF(s.Z.Resd),
                     FormatF(s.Z.Gain),
                     sample ? QString::number(*sample) : QString()}
      .join(',');
}
