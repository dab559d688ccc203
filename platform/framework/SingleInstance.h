#pragma once
// One running program per user and home (framework-internal). A later launch hands
// its file names to the running program over a Unix socket in the user's private
// runtime folder; both ends check that the other runs as the same user, and the
// launch counts its names as taken only when the program answers that it took them.
// Names travel as raw bytes, each ended by a NUL: any byte but NUL survives.
#include <functional>
#include <string>
#include <vector>

namespace single_instance {

// The socket's path: "foliary-<key>" in $XDG_RUNTIME_DIR, or else in a folder of
// the user's own in the temporary folder. Empty when no folder private to the user
// can be had: then there is no single instance.
std::string SocketPath();

// Hands names to the running program; true only when it answered that it took
// them. False (and nothing sent) when nothing listens, when the listener runs as
// another user, or when it does not answer as the program does within a few seconds.
bool HandOver(const std::vector<std::string>& names);

// Listens for later launches until Stop. Each hand-over from the same user is
// answered when accepting() holds, and its names then go to take(); otherwise the
// launch is left to start on its own.
void Listen(std::function<bool()> accepting, std::function<void(const std::vector<std::string>&)> take);
// Stops listening and removes the socket, unless another program has taken its name since.
void Stop();
bool Listening();

}  // namespace single_instance
