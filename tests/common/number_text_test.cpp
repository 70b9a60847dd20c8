// Number text: the conversions the chip definition and the register files use.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "common/number_text.h"

namespace {

TEST(NumberText, PlainConversions) {
  struct Case {
    int32_t (*fn)(const QString&);
    const char* text;
    int32_t expected;
  };
  // DecStrToInt gives 0 for any text it does not take: a lone or inner '-', a leading '+', a
  // trailing letter or empty text. HexStrToInt rejects "0x10" because of the 'x', and it reads
  // "FFFFFFFF" as -1 in 32 bits.
  const Case cases[] = {
      {DecStrToInt, "123", 123},      {DecStrToInt, "-45", -45},       {DecStrToInt, "-", 0},
      {DecStrToInt, "1-2", 0},        {DecStrToInt, "+5", 0},          {DecStrToInt, "", 0},
      {DecStrToInt, "12a", 0},        {DecStrToInt, "4294967297", 1},  // wraps at 32 bits
      {HexStrToInt, "ff", 255},       {HexStrToInt, "0x10", 0},        {HexStrToInt, "1A2", 0x1A2},
      {HexStrToInt, "", 0},           {HexStrToInt, "-1", 0},          {HexStrToInt, "FFFFFFFF", -1},
      {BinStrToInt, "101", 5},        {BinStrToInt, "102", 0},         {BinStrToInt, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(NumberText, ParseNumberAcceptsSignsAndSuffixes) {
  struct Case {
    const char* text;
    bool ok;
    // Each case starts v at 777, so a false result is also checked to leave v as it was.
    int32_t value;  // 777 = untouched
  };
  // Suffixes count in either case ("0ffh", "-12d"). "FFH" fails where "0FFH" succeeds, and "12B"
  // is taken yet gives 0.
  const Case cases[] = {
      {"0FFH", true, 255}, {"1A2", true, 418}, {"-12", true, -12}, {"12D", true, 12},
      {"101B", true, 5},   {"+5", true, 5},    {"12B", true, 0},   {"7", true, 7},
      {"0ffh", true, 255}, {"-12d", true, -12},
      {"FFH", false, 777}, {"1F", false, 777}, {"-1AH", false, 777}, {"0x12", false, 777},
      {"", false, 777},    {"5-", false, 777}, {"1-2", false, 777},  {"-B", false, 777},
      {"12X", false, 777}, {"TS", false, 777},
  };
  for (const Case& c : cases) {
    int32_t v = 777;
    EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text), v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(NumberText, HexCodeTakesOneToEightDigitsAndNothingElse) {
  // An empty optional means refused: more than eight digits, any space, sign or "0x" prefix, or a
  // non-hex letter.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"0C8", 0xC8},    {"e", 0xE},     {"FFFFFFFF", 0xFFFFFFFFu}, {"000000C8", 0xC8},
      {"", {}},         {"123456789", {}}, {" 3", {}},           {"3 ", {}},
      {"G1", {}},       {"-1", {}},     {"0x12", {}},              {"+5", {}},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(HexCode(QString::fromLatin1(text)), code) << text;
}

TEST(NumberText, CharClasses) {
  // Digits are class 0 and ASCII letters are class 1; a letter outside ASCII falls in class 2 with
  // '-'.
  EXPECT_EQ(CharClass('0'), 0);
  EXPECT_EQ(CharClass('9'), 0);
  EXPECT_EQ(CharClass('a'), 1);
  EXPECT_EQ(CharClass('Z'), 1);
  EXPECT_EQ(CharClass('-'), 2);
  EXPECT_EQ(CharClass(QChar(0x00E9)), 2);
}

TEST(NumberText, FormattedOutput) {
  // The width pads but never truncates: 0x1234 at width 2 stays "1234".
  EXPECT_EQ(IntToHexW(0xAB, 4), "00AB");
  EXPECT_EQ(IntToHexW(0x1234, 2), "1234");
  EXPECT_EQ(IntToHexW(0, 0), "0");
  EXPECT_EQ(IntToHexW(0xFFFF, 3), "FFFF");
  EXPECT_EQ(IntToDecW(7, 3), "007");
  EXPECT_EQ(IntToDecW(65535, 2), "65535");
  EXPECT_EQ(IntToHexNoPad(0), "0");
  EXPECT_EQ(IntToHexNoPad(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(IntToHexNoPad(static_cast<uint32_t>(-0x400000)), "FFC00000");
  // IntToBin keeps only the low `width` bits: 9 is 1001b, so width 3 gives "001". A width of zero
  // or less gives "". -1 at width 34 gives 32 ones behind two zeros.
  EXPECT_EQ(IntToBin(5, 4), "0101");
  EXPECT_EQ(IntToBin(9, 3), "001");
  EXPECT_EQ(IntToBin(1, 0), "");
  EXPECT_EQ(IntToBin(1, -3), "");
  EXPECT_EQ(IntToBin(-1, 34), "0011111111111111111111111111111111");
}

}  // namespace
