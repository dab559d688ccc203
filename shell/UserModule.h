#pragma once
// The birthday greeting, from the user's own card.
namespace UserModule {
void BirthdayCheck();
}
