#pragma once
// The update check: automatic (True) at most once a day, or on demand (False).
void UpdateCheck(bool automatic);
