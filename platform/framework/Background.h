#pragma once
// Long work kept off the event thread, so that the windows stay alive meanwhile.
#include <functional>

// Runs work on a thread of its own and waits for its end while the event loop goes
// on: windows repaint and timers fire, but the user's input to the program (mouse,
// keys, drops, a window's close box) is dropped until work has ended. Returns once
// work has ended, also when the program is asked to quit meanwhile; an exception
// that work throws is raised again here.
void RunInBackground(const std::function<void()>& work);
