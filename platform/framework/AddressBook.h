#pragma once
// The address book: on this desktop, the user's own card is a vCard file (the
// setting FOLIARY_VCARD, see platform/settings/Settings.h). Only what the program
// asks of a card is read: the birthday and the first name.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/framework/Core.h"
#include "platform/framework/Date.h"

// One field of a card: a list of values.
class AddressBookData {
 public:
  AddressBookData() = default;
  explicit AddressBookData(std::vector<std::string> values) : values_(std::move(values)) {}

  int Count() const { return static_cast<int>(values_.size()); }
  // The value as text; an index outside 0..Count()-1 raises OutOfBoundsException.
  std::string Value(int index) const;
  // The value as a date (noon, local time); nil when it is not a date.
  Ref<Date> DateValue(int index) const;

 private:
  std::vector<std::string> values_;
};

class AddressBookContact {
 public:
  // BDAY: "1980-02-29", "19800229", "--02-29" or "--0229" (a time after "T" is
  // ignored). Nil when the card has no BDAY; no value when BDAY is blank.
  Ref<AddressBookData> Birthday() const;
  // The given name from N (the first of its given names), else the first word of
  // FN; the empty text when both are blank; no value when a name is there but
  // absurdly long. Nil when the card has neither field.
  Ref<AddressBookData> FirstName() const;

  // Reads the first card in text; nil when there is no complete card.
  static Ref<AddressBookContact> Parse(const std::string& text);

 private:
  bool hasBirthday_ = false, hasN_ = false, hasFN_ = false;
  std::string birthday_, givenName_, formattedName_;
};

class AddressBook {
 public:
  // The book of the card at settings::VCardPath().
  AddressBook();
  explicit AddressBook(std::filesystem::path cardFile);
  // The user's own card; nil when the file is missing, not a regular file,
  // unreadable, too large or holds no complete card.
  Ref<AddressBookContact> CurrentUser() const;

  // A year-less birthday is kept in a leap year, so that 29 February stays a date.
  static constexpr int kYearlessBirthdayYear = 2000;

 private:
  std::filesystem::path cardFile_;
};
