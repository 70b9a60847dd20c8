#pragma once
// GoogleTest prints a QString or QByteArray as its text, quoted, with control characters
// escaped, where it would otherwise print each element as a raw object; a QRect, QPoint
// or QSize as its numbers rather than its bytes. Every test source
// sees these (the build includes this header first), so every comparison prints alike;
// the header names Qt's classes only, so that sources which include other libraries'
// headers before Qt's keep their order.

#include <iosfwd>

class QString;
class QByteArray;
class QRect;
class QPoint;
class QSize;

void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QRect& r, std::ostream* os);
void PrintTo(const QPoint& p, std::ostream* os);
void PrintTo(const QSize& s, std::ostream* os);
