#include "platform/ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brm {
namespace {

// Every ANSI byte comes back as itself through UTF-8; the bytes 0x80 to 0x9F are the code
// page's own signs, not control characters.
TEST(AnsiText, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(AnsiToUtf8("\x80\x99\xA9\xE9\xFC"), "\u20AC\u2122\u00A9\u00E9\u00FC");
  EXPECT_EQ(AnsiToUnicode(0x9F), 0x0178u);
  EXPECT_EQ(AnsiToUnicode(0x81), 0x0081u);  // unassigned: its own value
}

TEST(AnsiText, WhatTheCodePageLacksBecomesAQuestionMark) {
  const struct {
    std::string utf8, ansi;
  } kCases[] = {
      {"Caf\u00E9 \u00A9 \u00FC", "Caf\xE9 \xA9 \xFC"},
      {"\u0142\u4E2D\U0001F600", "???"},  // two, three and four bytes, none in the page
      {std::string("\xC3", 1), "?"},      // cut short at the end
      {"\xC3(", "?("},                    // a lead byte without its follower
      {"\xC0\xAF", "??"},                 // an overlong "/"
      {"\xC1\x81", "??"},                 // an overlong "A"
      {"\xE0\x80\xAF", "???"},            // an overlong "/" in three bytes
      {"\xFF", "?"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

}  // namespace
}  // namespace brm
