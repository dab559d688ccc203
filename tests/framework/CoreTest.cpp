/*
 * Exercises the framework core: Ref handles that throw on nil, checked Cast, bounds-checked
 * Arrays, exceptions carrying a call stack, the text helpers and the ordered Dictionary.
 */
#include <gtest/gtest.h>

#include "platform/framework/Core.h"
#include "platform/framework/Dictionary.h"

TEST(Ref, UsingNilRaisesNilObjectException) {
  Ref<std::string> nothing;
  // Both -> and * throw on a nil Ref instead of dereferencing null.
  EXPECT_THROW((void)nothing->size(), NilObjectException);
  EXPECT_THROW((void)*nothing, NilObjectException);
  Ref<std::string> text = New<std::string>("abc");
  EXPECT_EQ(text->size(), 3u);
}

struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};

TEST(Ref, CastChecksTheClass) {
  Ref<Base> b = New<Derived>();
  // Cast passes the object through when its dynamic type fits, throws IllegalCastException when it
  // does not, and turns nil into nil.
  EXPECT_NE(Cast<Derived>(b).get(), nullptr);
  Ref<Base> plain = New<Base>();
  EXPECT_THROW(Cast<Derived>(plain), IllegalCastException);
  EXPECT_TRUE(Cast<Derived>(Ref<Base>()).IsNil());
}

TEST(Array, BoundsAreCheckedAndElementZeroStays) {
  Array<int> a(0);
  EXPECT_EQ(a.Ubound(), 0);
  // Array(0) holds one element at index 0. Appending 7 and 9 gives {0,7,9}, and Insert(1,5) gives
  // {0,5,7,9}, so a(1)=5 and a(3)=9. Remove(1) leaves {0,7,9}, so a(3) throws. Inserting at 5,
  // past Ubound+1, throws, and Redim(0) leaves element zero only.
  a.Append(7);
  a.Append(9);
  a.Insert(1, 5);
  EXPECT_EQ(a(1), 5);
  EXPECT_EQ(a(3), 9);
  a.Remove(1);
  EXPECT_EQ(a(1), 7);
  EXPECT_THROW(a(3), OutOfBoundsException);
  EXPECT_THROW(a(-1), OutOfBoundsException);
  EXPECT_THROW(a.Insert(5, 1), OutOfBoundsException);
  a.Redim(0);
  EXPECT_EQ(a.Ubound(), 0);
}

TEST(RuntimeException, CapturesTheCallStackAsSymbolNames) {
  try {
    throw NilObjectException("x");
  } catch (const RuntimeException& e) {
    ASSERT_FALSE(e.Stack.empty());
    bool mangled = false;
    // Frames are raw symbol names, and mangled C++ names begin with "_Z".
    for (const auto& f : e.Stack) mangled = mangled || f.rfind("_Z", 0) == 0;
    EXPECT_TRUE(mangled) << "expected at least one mangled frame";
    EXPECT_STREQ(e.ClassName(), "NilObjectException");
  }
}

TEST(RuntimeException, CurrentExceptionKeepsTheClassAndMapsStandardOnes) {
  // CurrentException wraps whatever is in flight: framework exceptions keep their class,
  // std::bad_alloc becomes OutOfMemoryException, and other std exceptions and non-exception values
  // such as 42 become RuntimeException.
  auto classOf = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return std::string(CurrentException()->ClassName());
    }
    return std::string();
  };
  EXPECT_EQ(classOf([] { throw OutOfBoundsException(); }), "OutOfBoundsException");
  EXPECT_EQ(classOf([] { throw std::bad_alloc(); }), "OutOfMemoryException");
  EXPECT_EQ(classOf([] { throw std::runtime_error("x"); }), "RuntimeException");
  EXPECT_EQ(classOf([] { throw 42; }), "RuntimeException");
}

TEST(Text, LineEndingsBase64AndComparison) {
  // "\r\n" counts as one line ending, not two.
  EXPECT_EQ(ReplaceLineEndings("a\rb\r\nc\nd", "\n"), "a\nb\nc\nd");
  EXPECT_EQ(ReplaceLineEndings("a\nb", "\r"), "a\rb");
  EXPECT_EQ(DecodeBase64(EncodeBase64("tell application")), "tell application");
  EXPECT_EQ(DecodeBase64("QWdyZWVtZW50"), "Agreement");
  EXPECT_EQ(ConvertToUTF8(ConvertToUTF16("résumé d'été")), "résumé d'été");
  // The comparison ignores case, so "apple" sorts before "Banana" and "Same" equals "same".
  EXPECT_LT(StrComp("apple", "Banana"), 0);
  EXPECT_EQ(StrComp("Same", "same"), 0);
  EXPECT_GT(StrComp("b", "A"), 0);
}

// A path with bytes that are not UTF-8 goes through UTF-16 and comes back unchanged.
TEST(Text, BytesThatAreNotUtf8SurviveTheWayThroughUtf16) {
  const std::string cases[] = {"caf\xE9.docx",           // Latin-1
                               "\xC3",                    // a sequence cut short
                               "\xC0\xAF/\xE0\x80\xAF",   // overlong slashes
                               "\xED\xB2\x80",            // a surrogate written as UTF-8
                               "\xF4\x90\x80\x80 \xFF\xFE", "a\xF0\x9F\x93\x84" "b \xE2\x82\xAC"};
  for (const auto& text : cases) EXPECT_EQ(ConvertToUTF8(ConvertToUTF16(text)), text);
  // A byte that cannot start valid UTF-8 becomes the lone surrogate 0xDC00 plus the byte, here
  // 0xE9 to 0xDCE9, and the conversion back restores the byte.
  EXPECT_EQ(ConvertToUTF16("caf\xE9"), (std::u16string{u'c', u'a', u'f', char16_t(0xDCE9)}));
  EXPECT_EQ(ConvertToUTF16("\xF0\x9F\x93\x84"), u"\U0001F4C4");
  EXPECT_EQ(ConvertToUTF8(u"\U0001F4C4\xDCE9"), "\xF0\x9F\x93\x84\xE9");
}

TEST(Dictionary, KeepsOrderAndRaisesOnMissingKey) {
  Dictionary d;
  d.Value("app", "1");
  d.Value("version", "2");
  // Setting an existing key overwrites it in its first position, so the count stays 2 and item 0
  // holds "3".
  d.Value("app", "3");
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Items()[0].second, "3");
  EXPECT_THROW(d.Value("stack"), KeyNotFoundException);
}
