#include <gtest/gtest.h>

#include "platform/framework/Core.h"
#include "platform/framework/Dictionary.h"

TEST(Ref, UsingNilRaisesNilObjectException) {
  Ref<std::string> nothing;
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
  EXPECT_NE(Cast<Derived>(b).get(), nullptr);
  Ref<Base> plain = New<Base>();
  EXPECT_THROW(Cast<Derived>(plain), IllegalCastException);
  EXPECT_TRUE(Cast<Derived>(Ref<Base>()).IsNil());
}

TEST(Array, BoundsAreCheckedAndElementZeroStays) {
  Array<int> a(0);
  EXPECT_EQ(a.Ubound(), 0);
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
    for (const auto& f : e.Stack) mangled = mangled || f.rfind("_Z", 0) == 0;
    EXPECT_TRUE(mangled) << "expected at least one mangled frame";
    EXPECT_STREQ(e.ClassName(), "NilObjectException");
  }
}

TEST(RuntimeException, CurrentExceptionKeepsTheClassAndMapsStandardOnes) {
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
  EXPECT_EQ(ReplaceLineEndings("a\rb\r\nc\nd", "\n"), "a\nb\nc\nd");
  EXPECT_EQ(ReplaceLineEndings("a\nb", "\r"), "a\rb");
  EXPECT_EQ(DecodeBase64(EncodeBase64("tell application")), "tell application");
  EXPECT_EQ(DecodeBase64("QWdyZWVtZW50"), "Agreement");
  EXPECT_EQ(ConvertToUTF8(ConvertToUTF16("résumé d'été")), "résumé d'été");
  EXPECT_LT(StrComp("apple", "Banana"), 0);
  EXPECT_EQ(StrComp("Same", "same"), 0);
  EXPECT_GT(StrComp("b", "A"), 0);
}

TEST(Dictionary, KeepsOrderAndRaisesOnMissingKey) {
  Dictionary d;
  d.Value("app", "1");
  d.Value("version", "2");
  d.Value("app", "3");
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Items()[0].second, "3");
  EXPECT_THROW(d.Value("stack"), KeyNotFoundException);
}
