#pragma once
// Without a screen (QOMI_HEADLESS=1) nobody sees a message box: the client's
// error stream keeps only the line of a failure, so each box goes to the run
// log GameRun.log ("headless box: " and its text) and answers its default.

namespace shell {

// Makes the run log the message box backend of a client without a screen.
void InstallHeadlessBoxLog();

}  // namespace shell
