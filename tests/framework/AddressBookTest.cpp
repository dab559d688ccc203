// The card reader behind the birthday greeting.
#include <gtest/gtest.h>

#include "platform/framework/AddressBook.h"
#include "platform/framework/Date.h"

TEST(AddressBookData, ValuesOutsideTheListRaise) {
  AddressBookData d({"a"});
  EXPECT_EQ(d.Value(0), "a");
  // A negative index throws just as one past the end does.
  EXPECT_THROW(d.Value(1), OutOfBoundsException);
  EXPECT_THROW(d.Value(-1), OutOfBoundsException);
  EXPECT_FALSE(d.DateValue(0));
}

TEST(AddressBookContact, FoldedLinesAndTheFirstCard) {
  // Lines that begin with a space or tab continue the previous one with that whitespace dropped,
  // which gives "Jane" and the birthday. Only the first card is read, so Bob is never seen.
  auto c = AddressBookContact::Parse(
      "BEGIN:VCARD\nN:Doe;Ja\n ne;;;\nBDAY;VALUE=date:\n\t1980-06-15\nEND:VCARD\n"
      "BEGIN:VCARD\nN:Other;Bob;;;\nEND:VCARD\n");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->FirstName()->Value(0), "Jane");
  auto born = c->Birthday()->DateValue(0);
  ASSERT_TRUE(born);
  EXPECT_EQ(born->Month(), 6);
  EXPECT_EQ(born->Day(), 15);
  // A card with no N line gives a nil FirstName, not an empty value.
  EXPECT_FALSE(AddressBookContact::Parse("BEGIN:VCARD\nBDAY:1980-06-15\nEND:VCARD\n")->FirstName());
}
