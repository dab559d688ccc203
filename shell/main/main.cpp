// Foliary: joins several Word documents into one.
#include "platform/framework/Application.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Globals.h"
#include "shell/MenuBar1.h"

int main(int argc, char** argv) {
  return RunApplication(argc, argv, StartUp, [] {
    // The module globals go with the event loop.
    Globals::ResetForTesting();
    FileTypes::Release();
    MenuBar1Release();
  });
}
