#include "shell/UserModule.h"

#include "platform/framework/AddressBook.h"
#include "platform/framework/Application.h"
#include "platform/framework/Date.h"
#include "platform/framework/Dialogs.h"

namespace UserModule {

void BirthdayCheck() {
  auto book = New<AddressBook>();
  auto me = book->CurrentUser();
  if (!me) return;
  auto birthday = me->Birthday();
  if (!birthday || birthday->Count() == 0) return;
  auto born = birthday->DateValue(0);
  if (!born) return;
  auto today = New<Date>();
  // A card with no name at all has no field: the nil raises, and the Open event reports it.
  auto firstNameField = me->FirstName();
  if (firstNameField->Count() == 0) return;  // a name too long to show
  std::string firstName = firstNameField->Value(0);
  if (born->Month() == today->Month() && born->Day() == today->Day())
    MsgBox("Happy Birthday " + firstName + "! Thank you for using " +
           Application::Registered()->ExecutableFile()->Name() + " on your birthday.");
}

}  // namespace UserModule
