#pragma once
// An error text made of the program's own words and, after them, the reason the system
// gives (strerror, the toolkit's file error), which is in the system's language: the
// words are compared, the reason is only found there.

#include <gmock/gmock.h>

#include <QString>

MATCHER_P(ThenTheSystemsReason, words, "is " + ::testing::PrintToString(words) + " and a reason after it") {
  const QString start = words + ' ';
  return arg.startsWith(start) && !arg.mid(start.size()).trimmed().isEmpty() && !arg.contains('\n');
}
