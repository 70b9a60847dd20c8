/*
 * Keeps a grid's text in a row-major vector and builds the layouts, counts and file conversions of
 * the temperature test's step grids on it. Layout functions size a TextGrid and write its titles,
 * and counting functions read its leading columns or rows. Table functions turn rows 1..modes into
 * fixed-width lines, or put decoded lines back into the cells. Cell and SetCell check bounds, so
 * no reader or writer touches a cell outside the grid.
 */
#include "instruments/step_tables.h"

#include <algorithm>
#include <climits>

#include "common/figure_text.h"
#include "common/number_text.h"
#include "common/text_encoding.h"

// ---- TextGrid ----

TextGrid::TextGrid(int cols, int rows, int defaultColWidth)
    : cols_(0), rows_(0), default_width_(defaultColWidth) {
  // cols_ and rows_ start at 0 while SetSize clamps both counts to at least 1, so this first call
  // always builds the cells and widths instead of returning early.
  SetSize(cols, rows);
}

void TextGrid::SetSize(int cols, int rows) {
  // A zero or negative size gives a 1 by 1 grid.
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  if (cols == cols_ && rows == rows_) return;
  // Cells go into a fresh vector because the row stride changes with the column count; going from
  // 3 to 5 columns moves cell (2, 1) from index 5 to index 7.
  std::vector<QString> cells(static_cast<size_t>(cols) * static_cast<size_t>(rows));
  const int keepCols = std::min(cols, cols_), keepRows = std::min(rows, rows_);
  for (int r = 0; r < keepRows; ++r)
    for (int c = 0; c < keepCols; ++c)
      cells[static_cast<size_t>(r) * cols + c] = std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
  cells_ = std::move(cells);
  // Kept columns keep their widths, added columns take the default width, and dropped columns lose
  // theirs.
  widths_.resize(static_cast<size_t>(cols), default_width_);
  cols_ = cols;
  rows_ = rows;
}

QString TextGrid::Cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return {};
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

void TextGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) return;
  cells_[static_cast<size_t>(row) * cols_ + col] = text;
}

void TextGrid::ClearColumn(int col, int fromRow, int toRow) {
  // The row range is clamped to the grid and SetCell ignores an out-of-range column, so
  // ClearColumn(1, 1, 48) on a 10-row grid empties rows 1 to 9.
  for (int r = std::max(fromRow, 0); r <= std::min(toRow, rows_ - 1); ++r) SetCell(col, r, {});
}

int TextGrid::ColWidth(int col) const {
  return col >= 0 && col < cols_ ? widths_[static_cast<size_t>(col)] : default_width_;
}

void TextGrid::SetColWidth(int col, int width) {
  if (col >= 0 && col < cols_) widths_[static_cast<size_t>(col)] = std::max(width, 0);
}

bool TextGrid::CellEditable(int col, int row) const {
  // The fixed title column and title row are never editable, whatever Editable says.
  return Editable && col >= FixedCols && row >= FixedRows && col < cols_ && row < rows_;
}

int TextGrid::TotalWidth() const {
  int w = 0;
  for (int x : widths_) w += x;
  return w;
}

// ---- readings ----

int LeadingDecimal(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i].unicode() - '0');
    // Saturating at INT_MAX + 1 stops the long long from overflowing on long digit strings and
    // lets "-2147483648" come out as INT_MIN once the sign is applied; "99999999999" gives
    // INT_MAX.
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;  // saturate, keep reading
  }
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

QString HexDigitsOf(const QString& text) {
  QString out;
  for (QChar c : text)
    if (IsHexDigit(c)) out += c;
  return out;
}

bool HasHexDigit(const QString& text) { return std::any_of(text.begin(), text.end(), IsHexDigit); }

// ---- mode count and layouts ----

int ModeCountOf(QString& text) {
  // A count followed by other text, such as "12abc", gives 12 and leaves the text as typed.
  int n = LeadingDecimal(text);
  // A negative count would leave no mode row at all: it is taken like 0.
  if (n <= 0 || n > MaxModeCount) {
    n = DefaultModeCount;
    text = QString::number(n);
  }
  return n;
}

void LayOutRegisterGrid(TextGrid& g, int modes) {
  // Row 0 holds the titles and the register addresses of columns 1..10; each mode row below holds
  // its values, its delay in column 11 and its ACM text in column 12.
  g.SetSize(RegChgColumns, modes + 1);
  g.SetColWidth(0, 60);
  g.SetCell(0, 0, "Address");
  g.SetCell(DelayColumn, 0, "Delay");
  g.SetCell(AcmColumn, 0, "ACM");
  for (int r = 1; r <= modes; ++r) g.SetCell(0, r, "Value-" + QString::number(r));
  for (int c = 1; c <= RegisterColumns; ++c) g.SetColWidth(c, 22);
  g.SetColWidth(DelayColumn, 40);
  g.SetColWidth(AcmColumn, 50);
}

void NumberRows(TextGrid& g) {
  // Row 0 is the title row and keeps its text.
  for (int r = 1; r < g.RowCount(); ++r) g.SetCell(0, r, QString::number(r));
}

void LayOutInstrumentGrid(TextGrid& g, int rows) {
  g.SetSize(3, rows);
  g.SetColWidth(0, 28);
  g.SetColWidth(1, 30);
  g.SetColWidth(2, 240);
  g.SetCell(0, 0, QString::fromUtf8("序號"));
  g.SetCell(1, 0, "Step");
  g.SetCell(2, 0, QString::fromUtf8("輸入值"));
  NumberRows(g);
}

// ---- counting ----

int RegisterColumnsForRun(const TextGrid& g) {
  int n = 0;
  while (n < RegisterColumns && !g.Cell(n + 1, 0).isEmpty()) ++n;
  return n;
}

int RegisterColumnsForSave(const TextGrid& g) {
  int n = 0;
  while (n < RegisterColumns && (HexStrToInt(g.Cell(n + 1, 0)) & 0xFFFF) != 0) ++n;
  return n;
}

int ModesInUse(const TextGrid& g, int modes) {
  int n = 0;
  while (n < modes && HasHexDigit(g.Cell(1, n + 1))) ++n;
  return n;
}

// ---- files ----

namespace {

// A text right-aligned in `width` columns of the file; a wider one is written whole.
QString RightAligned(const QString& text, int width) {
  // Width is counted in Big5 columns, not characters, so a two-character Chinese text fills 4
  // columns and gets no padding in a 4-column field.
  const qsizetype columns = Big5Width(text);
  return columns < width ? QString(width - columns, ' ') + text : text;
}

}  // namespace

QStringList CommandTableLines(const TextGrid& g, int modes) {
  QStringList lines;
  for (int r = 1; r <= modes; ++r)
    if (HexStrToInt(g.Cell(1, r)) != 0) lines << RightAligned(g.Cell(1, r), 4) + g.Cell(2, r);
  return lines;
}

void LoadCommandTable(const QList<QByteArray>& lines, TextGrid& g, int modes, CommandKeyRule rule) {
  // Clearing first means rows the file does not reach end up empty, and so does every row when the
  // file has no lines.
  g.ClearColumn(1, 1, modes);
  g.ClearColumn(2, 1, modes);
  int row = 1;
  for (const QByteArray& line : lines) {
    if (row > modes) break;
    // The line is cut on its bytes before decoding, so the 4 key columns are counted the way
    // RightAligned wrote them.
    const QStringList fields = CutBig5Fields(line, {4});
    const QString key = HexDigitsOf(fields[0]);
    // Under SkipZeroKey, a key that reads as decimal 0, such as "A" or "00", is dropped without
    // using up a row.
    if (rule == CommandKeyRule::SkipZeroKey && LeadingDecimal(key) <= 0) continue;
    g.SetCell(1, row, key);
    g.SetCell(2, row, fields[1]);
    ++row;
  }
}

QStringList RegisterTableLines(const TextGrid& g, int regCols, int modes) {
  QStringList lines;
  // Row 0 is written as well, giving the address line ahead of the mode lines.
  for (int r = 0; r <= modes; ++r) {
    QString line;
    for (int c = 1; c <= RegisterColumns; ++c)
      line += c <= regCols ? RightAligned(g.Cell(c, r), 4) : QString(4, ' ');
    lines << line;
  }
  return lines;
}

int DelaySecondsOf(const QString& cell) { return std::max(LeadingDecimal(cell), 0); }

QStringList DelayTableLines(const TextGrid& g, int modes) {
  QStringList lines;
  for (int r = 1; r <= modes; ++r)
    lines << QString::number(DelaySecondsOf(g.Cell(DelayColumn, r))).rightJustified(6, ' ');
  return lines;
}

QStringList ColumnTableLines(const TextGrid& g, int col, int modes) {
  QStringList lines;
  for (int r = 1; r <= modes; ++r) lines << RightAligned(g.Cell(col, r), 6);
  return lines;
}

QStringList RegisterLineFields(const QByteArray& line) {
  // Ten 4-column widths cut the first 40 bytes into fields, and whatever follows forms one more
  // field.
  QStringList fields = CutBig5Fields(line, QList<int>(RegisterColumns, 4));
  fields.removeLast();  // what follows the ten fields
  for (QString& f : fields) f = HexDigitsOf(f);
  return fields;
}

// Trimming is needed because LeadingDecimal stops at the first non-digit, so an untrimmed "     1"
// would read 0.
QString DelayLineText(const QString& line) { return QString::number(DelaySecondsOf(line.trimmed())); }

QString AcmLineText(const QByteArray& line) {
  const QString first = CutBig5Fields(line, {6}).first();
  QString kept;
  for (QChar c : first)
    if (c == '.' || IsHexDigit(c)) kept += c;
  if (auto v = ReadReal(kept)) return FormatGeneral(*v);
  return {};
}

void LoadRegisterTable(const QList<QByteArray>& lines, TextGrid& g, int modes,
                       const std::function<void(int)>& lineDone) {
  int row = 0;
  for (const QByteArray& line : lines) {
    const QStringList fields = RegisterLineFields(line);
    for (int k = 1; k <= RegisterColumns; ++k)
      if (!fields[k - 1].isEmpty()) g.SetCell(k, row, fields[k - 1]);
    ++row;
    if (row > modes) break;
    if (lineDone) lineDone(row);
  }
}

void PlaceColumn(const QStringList& texts, TextGrid& g, int col, int modes, int inUse, const QString& fallback) {
  int row = 1;
  for (const QString& t : texts) {
    if (row > modes) break;
    g.SetCell(col, row++, t.isEmpty() ? fallback : t);
  }
  // Rows the texts did not reach, up to inUse, get the fallback; 3 texts with inUse 5 put the
  // fallback in rows 4 and 5, and rows after inUse keep their text.
  for (; row <= inUse; ++row) g.SetCell(col, row, fallback);
}
