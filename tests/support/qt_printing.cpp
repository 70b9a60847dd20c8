#include "support/qt_printing.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdio>
#include <ostream>

namespace {

// Bytes between quotes; quotes, backslashes and control bytes escaped, and bytes beyond
// ASCII too unless they are a text's UTF-8 (a file's bytes may be Big5).
void PrintQuoted(const QByteArray& bytes, bool utf8, std::ostream* os) {
  *os << '"';
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': *os << "\\\""; break;
      case '\\': *os << "\\\\"; break;
      case '\r': *os << "\\r"; break;
      case '\n': *os << "\\n"; break;
      case '\t': *os << "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && !utf8)) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", u);
          *os << hex;
        } else {
          *os << c;
        }
    }
  }
  *os << '"';
}

}  // namespace

void PrintTo(const QString& text, std::ostream* os) { PrintQuoted(text.toUtf8(), true, os); }

void PrintTo(const QByteArray& bytes, std::ostream* os) { PrintQuoted(bytes, false, os); }

// (left, top) width x height, as the placement file orders them.
void PrintTo(const QRect& r, std::ostream* os) {
  *os << '(' << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }

void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
