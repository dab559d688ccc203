// Foliary: joins several Word documents into one.
#include "platform/framework/Application.h"
#include "shell/App.h"

int main(int argc, char** argv) { return RunApplication(argc, argv, StartUp, ShutDown); }
