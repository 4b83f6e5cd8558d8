// CString: searching, cutting, case, formatting, buffers and ANSI text.
#include <gtest/gtest.h>

#include "win/afxwin.h"

namespace {

TEST(CString, SearchAndCutClampWhereTheCallerOverreaches) {
  CString s(u"Card Printer 65");
  EXPECT_EQ(s.GetLength(), 15);
  EXPECT_EQ(s.Find(u'P'), 5);
  // The search starts at index 7, past the 'r' at 6, and finds the one at 11.
  EXPECT_EQ(s.Find(u"r", 7), 11);
  EXPECT_EQ(s.Find(u'x'), -1);
  // A start past the end gives -1, not an error.
  EXPECT_EQ(s.Find(u'C', 99), -1);
  EXPECT_EQ(s.ReverseFind(u' '), 12);
  struct Cut {
    CString got;
    const char16_t* want;
  } cuts[] = {
      {s.Mid(5), u"Printer 65"}, {s.Mid(5, 7), u"Printer"}, {s.Mid(13, 99), u"65"}, {s.Mid(-3, 4), u"Card"},
      {s.Mid(40), u""},          {s.Left(4), u"Card"},      {s.Left(-1), u""},      {s.Left(99), u"Card Printer 65"},
      {s.Right(2), u"65"},
  };
  // The pointer difference prints the index of the failing row.
  for (const Cut& c : cuts) EXPECT_TRUE(c.got == c.want) << static_cast<int>(&c - cuts);
}

TEST(CString, CaseConcatenationAndFormat) {
  CString s(u"straße ");
  s += u"Ümlaut";
  // Case folding goes unit by unit; ß does not become SS, so the strings differ in length and
  // compare unequal.
  EXPECT_NE(s.CompareNoCase(u"STRASSE ümlaut"), 0);  // no expansion of ß
  EXPECT_EQ(s.CompareNoCase(u"STRAßE üMLAUT"), 0);
  s.MakeUpper();
  EXPECT_TRUE(s == u"STRAßE ÜMLAUT");
  EXPECT_LT(CString(u"a").Compare(u"b"), 0);

  CString f;
  // CString(u'!', 2) is "!!"; -7 after the literal '-' gives "--7"; %04x of 255 gives "00ff".
  f.Format(u"%s-%d-%04x", (u"Cleaning" + CString(u'!', 2)).GetString(), -7, 255);
  EXPECT_TRUE(f == u"Cleaning!!--7-00ff");
}

TEST(CString, BuffersAndAnsiText) {
  CString s;
  LPWSTR p = s.GetBuffer(10);
  p[0] = u'O';
  p[1] = u'K';
  p[2] = 0;
  // With no length given, the length comes from the NUL at p[2]: 2.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 2);
  p = s.GetBuffer(5);
  p[2] = u'!';
  // The buffer still holds "OK"; the explicit length 3 takes in p[2] without a terminator.
  s.ReleaseBuffer(3);
  EXPECT_TRUE(s == u"OK!");

  // Windows-1252 both ways; a unit the code page lacks does not pass intact.
  CString fromAnsi("Caf\xe9 \x80");
  EXPECT_TRUE(fromAnsi == u"Café €");
  CStringA back(fromAnsi);
  EXPECT_TRUE(back == CStringA("Caf\xe9 \x80"));
  EXPECT_TRUE(CStringA(u"x\u4e2d") == CStringA("x?"));
}

}  // namespace
