// driver.h -- the program driver: command line, start-up, main loop and shut-down
//
// What the hosts call.
#pragma once

namespace app {

// The program's entry, called by the host on the system thread; returns the exit status.
int main(int argc, char **argv);

void printBanner();
void printUsage();

} // namespace app
