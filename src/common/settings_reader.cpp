/*
 * Two readers of settings text decoded from Big5 bytes. SettingsReader moves one position through
 * the whole text, reading blank-separated integers or the rest of a line. PanelSettingsReader
 * holds the text as lines and hands out one line per Int or Text call. It records the lines whose
 * number is unreadable and how many lines were asked for, and SettingsFileMessage turns that
 * record into a message for the user.
 */
#include "common/settings_reader.h"

#include <QStringList>
#include <algorithm>

#include "common/errors.h"
#include "common/text_encoding.h"

SettingsReader SettingsReader::Open(const QString& path) { return SettingsReader(DecodeBig5(ReadFileBytes(path))); }

SettingsReader SettingsReader::FromText(const QString& text) { return SettingsReader(text); }

namespace {
bool Blank(QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The word at `pos` after blanks, `pos` moved past it; empty at the end of the text.
QStringView WordAt(QStringView text, qsizetype& pos) {
  while (pos < text.size() && Blank(text[pos])) ++pos;
  const qsizetype start = pos;
  while (pos < text.size() && !Blank(text[pos])) ++pos;
  return text.sliced(start, pos - start);
}
}  // namespace

int SettingsReader::ReadInt() {
  const QStringView word = WordAt(text_, pos_);
  // With no word left, the reader gives 0 instead of an error; a word that is not a decimal
  // integer raises EInOutError. ReadInt does not move past the rest of the line, so SkipLine does
  // that.
  if (word.isEmpty()) return 0;
  bool ok = false;
  const int v = word.toInt(&ok, 10);
  if (!ok) throw EInOutError("Invalid numeric format");
  return v;
}

void SettingsReader::SkipLine() {
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  // Steps over the '\n' so the next read starts on the next line.
  if (pos_ < text_.size()) ++pos_;
}

QString SettingsReader::ReadText() {
  qsizetype start = pos_;
  while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  QString line = text_.mid(start, pos_ - start);
  // Drops the '\r' of CRLF line ends.
  if (line.endsWith('\r')) line.chop(1);
  if (pos_ < text_.size()) ++pos_;
  return line;
}

// ---- panel settings files ----

PanelSettingsReader PanelSettingsReader::Open(const QString& path) {
  // ReadFileBytes leaves out a byte-order mark an editor may have saved before line 1.
  return PanelSettingsReader(DecodeBig5(ReadFileBytes(path)));
}

PanelSettingsReader PanelSettingsReader::FromText(const QString& text) { return PanelSettingsReader(text); }

PanelSettingsReader::PanelSettingsReader(const QString& text) {
  // An empty file holds no line at all.
  if (!text.isEmpty()) lines_ = SplitLines(text);
  faults_.Lines = static_cast<int>(lines_.size());
}

const QString* PanelSettingsReader::NextLine() {
  // LastWanted counts every request, even past the end. After the increment it holds this line's
  // 1-based number, which is the value BadLines records.
  const int index = faults_.LastWanted++;
  return index < lines_.size() ? &lines_[index] : nullptr;
}

void PanelSettingsReader::Int(int& field) {
  const QString* line = NextLine();
  // Past the last line, the field keeps its value.
  if (!line) return;
  qsizetype pos = 0;
  bool ok = false;
  // Only the first word counts, so "12 ms" sets 12.
  const int v = WordAt(*line, pos).toInt(&ok, 10);
  if (ok)
    field = v;
  else
    faults_.BadLines << faults_.LastWanted;
}

void PanelSettingsReader::Text(QString& field) {
  if (const QString* line = NextLine()) field = *line;
}

QString LinesText(const QList<int>& lines) {
  if (lines.isEmpty()) return {};
  // A damaged file can have many such lines: the first few name where to look.
  constexpr qsizetype listed = 5;
  QStringList shown;
  for (qsizetype i = 0; i < std::min(lines.size(), listed); ++i) shown << QString::number(lines[i]);
  if (lines.size() == 1) return "line " + shown[0];
  if (lines.size() <= listed) return "lines " + shown.mid(0, shown.size() - 1).join(", ") + " and " + shown.last();
  return "lines " + shown.join(", ") + " and " + QString::number(lines.size() - listed) + " more";
}

QString BadNumberLinesMessage(const QString& fileName, const QList<int>& lines) {
  if (lines.isEmpty()) return {};
  return "Invalid numeric format in " + LinesText(lines) + " of " + fileName + ".\n" +
         (lines.size() == 1 ? "That setting keeps its default; the other lines are read."
                            : "Those settings keep their defaults; the other lines are read.");
}

// Pads with blanks on the left; a wider number is not cut.
QString IntW(long long value, int width) { return QString::number(value).rightJustified(width, ' '); }

QString SettingsFileMessage(const QString& fileName, const SettingsFileFaults& faults) {
  QStringList parts;
  if (!faults.BadLines.isEmpty()) parts << BadNumberLinesMessage(fileName, faults.BadLines);
  if (faults.Short()) {
    const int first = faults.Lines + 1, last = faults.LastWanted;
    const QString missing = first == last ? "the setting of line " + QString::number(first) + " keeps its default."
                                          : "the settings of lines " + QString::number(first) + " to " +
                                                QString::number(last) + " keep their defaults.";
    parts << (faults.Lines == 0 ? fileName + " is empty: every setting keeps its default."
                                : fileName + " ends after line " + QString::number(faults.Lines) + ": " + missing);
  }
  return parts.join('\n');
}

QString KeptUnreadText(const QString& fileName) {
  return fileName + " is kept as it is: it is not written at close.";
}
