/*
 * Turns the settings file into BodyFatSettings and back, finds the table entries that the
 * two-character edits cannot show and names their file lines for the user, and maps selector
 * indices to the scan interval and the run limits. ReadBodyFatSettings and BodyFatSettingsLines
 * walk the fields in the same order (five numbers, six addresses, then 13 rows of six values), so
 * lines written by one read back through the other into the same fields.
 */
#include "impedance/bodyfat_settings.h"

#include <algorithm>
#include <optional>

#include "common/number_text.h"

namespace {
// Only an empty text changes: it becomes "00", the value edits' default. Any other text passes as
// read, even one that is no number.
QString HexOrZero(const QString& text) { return text.isEmpty() ? QStringLiteral("00") : text; }
}  // namespace

// "0C" passes; "0C8" fails on its length even though it names C8h, since an edit holds two
// characters at most.
bool IsTableAddress(const QString& text) { return text.size() <= 2 && HexCode(text).has_value(); }

// Addresses are kept by IsTableAddress, but values only by length: a two-character value such as
// "ZZ" stays out of the result because an edit can show it as written.
BodyFatTable UnshownEntries(const BodyFatTable& t) {
  BodyFatTable unshown;
  for (int k = 0; k < BodyFatColumns; ++k)
    if (!IsTableAddress(t.Addr[k])) unshown.Addr[k] = t.Addr[k];
  for (int j = 0; j < BodyFatTableRows; ++j)
    for (int k = 0; k < BodyFatColumns; ++k)
      if (t.Values[j][k].size() > 2) unshown.Values[j][k] = t.Values[j][k];
  return unshown;
}

QString ShownEntry(const QString& entry) {
  const std::optional<uint32_t> n = HexCode(entry);
  // "0C8" gives C8h, which is at most FFh, so "C8"; "1A5" gives 1A5h, above FFh, so an empty text.
  return n && *n <= 0xFF ? IntToHexW(static_cast<uint16_t>(*n), 2) : QString();
}

QString UnshownEntriesMessage(const BodyFatTable& unshown) {
  QList<int> lines;
  for (int k = 0; k < BodyFatColumns; ++k)
    if (!unshown.Addr[k].isEmpty()) lines << BodyFatAddressLine(k);
  for (int j = 0; j < BodyFatTableRows; ++j)
    for (int k = 0; k < BodyFatColumns; ++k)
      if (!unshown.Values[j][k].isEmpty()) lines << BodyFatValueLine(j, k);
  if (lines.isEmpty()) return {};
  const bool one = lines.size() == 1;
  return "The register table cannot show " + LinesText(lines) + " of " + BodyFatSettingsFile +
         " as written.\n"
         "An entry is used for what its whole line says: one that names a byte shows as its two digits; an "
         "address or value above FFh, or an address that is no number, leaves its edit empty and writes "
         "nothing.\n" +
         (one ? "The close keeps that line as it is unless its entry is changed."
              : "The close keeps those lines as they are unless their entries are changed.");
}

SettingsFileFaults ReadBodyFatSettings(const QString& path, BodyFatSettings& s) {
  PanelSettingsReader in = PanelSettingsReader::Open(path);
  for (int* n : {&s.Mode, &s.TimeIndex, &s.AmountIndex, &s.ScanIndex, &s.ChannelsIndex}) in.Int(*n);
  auto hex = [&in](QString& field) {
    in.Text(field);
    field = HexOrZero(field);
  };
  for (QString& a : s.Table.Addr) hex(a);
  for (auto& row : s.Table.Values)
    for (QString& v : row) hex(v);
  return in.Faults();
}

QStringList BodyFatSettingsLines(const BodyFatSettings& s) {
  QStringList lines;
  for (int n : {s.Mode, s.TimeIndex, s.AmountIndex, s.ScanIndex, s.ChannelsIndex}) lines << QString::number(n);
  for (const QString& a : s.Table.Addr) lines << a;
  for (const auto& row : s.Table.Values)
    for (const QString& v : row) lines << v;
  return lines;
}

int ScanIntervalOf(int index, int current) {
  constexpr int intervals[] = {100, 250, 500, 1000, 2000};
  // Index 3 gives 1000 ms; index -1 (no selection) or 5 keeps `current`.
  return index >= 0 && index < 5 ? intervals[index] : current;
}

BodyFatLimits BodyFatLimitsFrom(bool timeSelected, int timeIndex, int amountIndex, int channelsIndex) {
  BodyFatLimits l;
  l.ByTime = timeSelected;
  // Each index is clamped before use: timeIndex -1 gives 1 s, amountIndex 4 gives (4 + 1) x 100 =
  // 500 samples, and channelsIndex 11 or above gives 12 channels.
  l.Seconds = std::clamp(timeIndex, 0, 9) + 1;
  l.Amount = (std::clamp(amountIndex, 0, 9) + 1) * 100;
  l.Channels = std::clamp(channelsIndex, 0, BodyFatMaxChannels - 1) + 1;
  return l;
}
