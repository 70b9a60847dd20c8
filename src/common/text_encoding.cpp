#include "common/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/errors.h"

QString DecodeBig5(const QByteArray& bytes) {
  QStringDecoder dec("Big5");
  if (!dec.isValid()) return QString::fromLatin1(bytes);
  return dec.decode(bytes);
}

QByteArray EncodeBig5(const QString& text) {
  QStringEncoder enc("Big5");
  if (!enc.isValid()) return text.toLatin1();
  return enc.encode(text);
}

bool Big5CodecPresent() { return QStringEncoder("Big5").isValid() && QStringDecoder("Big5").isValid(); }

namespace {

bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// Decodes bytes of a file; ASCII alone needs no codec.
QString DecodeField(const QByteArray& bytes) {
  for (char c : bytes)
    if (static_cast<uchar>(c) >= 0x80) return DecodeBig5(bytes);
  return QString::fromLatin1(bytes);
}

}  // namespace

qsizetype Big5Width(const QString& text) { return IsAscii(text) ? text.size() : EncodeBig5(text).size(); }

QStringList CutBig5Fields(const QByteArray& line, const QList<int>& widths) {
  int big5 = -1;  // the codec looked for once a lead byte comes
  // The byte after the character that starts at `i`: a Big5 lead byte and a valid
  // second byte make one character (without the codec every byte is one).
  auto next = [&](qsizetype i) {
    const auto lead = static_cast<uchar>(line[i]);
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < line.size()) {
      if (big5 < 0) big5 = Big5CodecPresent() ? 1 : 0;
      if (big5 == 0) return i + 1;
      const auto trail = static_cast<uchar>(line[i + 1]);
      if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) return i + 2;
    }
    return i + 1;
  };
  QStringList fields;
  qsizetype at = 0, column = 0;
  for (int width : widths) {
    column += std::max(width, 0);
    const qsizetype start = at;
    while (at < line.size() && at < column) at = next(at);
    fields << DecodeField(line.mid(start, at - start));
  }
  fields << DecodeField(line.mid(at));
  return fields;
}

QStringList SplitLines(const QString& text) {
  QStringList lines = text.split('\n');
  for (QString& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  // A final line end does not start another line.
  if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith('\n')) lines.removeLast();
  return lines;
}

QList<QByteArray> SplitByteLines(const QByteArray& bytes) {
  // Big5 never uses LF or CR as the second byte of a character: the lines split as the
  // decoded text would.
  QList<QByteArray> lines = bytes.split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty() && bytes.endsWith('\n')) lines.removeLast();
  return lines;
}

QByteArray ReadFileBytes(const QString& path) {
  const QString cannot = "Cannot open file \"" + path + "\". ";
  auto refuse = [&](const struct stat& st) {
    throw EInOutError(cannot + (S_ISDIR(st.st_mode) ? "It is a folder." : "It is not a regular file."));
  };
  // What is not a regular file is refused before it is opened; the open does not
  // wait, and what was opened is looked at again, in case the name changed hands.
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) refuse(st);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EInOutError(cannot + QString::fromLocal8Bit(std::strerror(errno)));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    refuse(st);
  }
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw EInOutError(cannot + f.errorString());
  }
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) throw EInOutError("Cannot read file \"" + path + "\". " + f.errorString());
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return bytes;
}

QStringList ReadTextLines(const QString& path) { return SplitLines(DecodeBig5(ReadFileBytes(path))); }

QList<QByteArray> ReadByteLines(const QString& path) { return SplitByteLines(ReadFileBytes(path)); }

QByteArray TextFileBytes(const QStringList& lines) {
  QByteArray out;
  for (const QString& l : lines) {
    out += EncodeBig5(l);
    out += "\r\n";
  }
  return out;
}

void WriteTextLines(const QString& path, const QStringList& lines) { WriteFileBytes(path, TextFileBytes(lines)); }

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QString why;
  if (!TryWriteFileBytes(path, bytes, why)) throw EInOutError("Cannot create file \"" + path + "\". " + why);
}

bool TryWriteFileBytes(const QString& path, const QByteArray& bytes, QString& why) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    why = f.errorString();
    return false;
  }
  // The buffer is written out and checked before the rename: a commit does not see a
  // flush that stopped part-way (a full disk) and would put the cut file in place.
  errno = 0;
  if (f.write(bytes) != bytes.size() || !f.flush() || !f.commit()) {
    const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : f.errorString();
    throw EInOutError("Cannot write file \"" + path + "\". " + reason);  // the temporary file is discarded
  }
  return true;
}
