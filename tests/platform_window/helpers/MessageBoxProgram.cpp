// message_box_program <caption>: opens the screen of DISPLAY as the client
// does, shows one message box there and waits in it, its quit signals
// blocked as the client blocks them for its watcher. The tests end it or its
// box in the ways a client ends.

#include <signal.h>

#include "platform/DisplayBackend.h"
#include "platform/MessageBox.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMessageBox.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGTERM);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    platform::SdlDisplay& display = platform::SdlDisplay::Install();
    platform::OpenDisplay();
    if (!display.Started())
        return 1;
    platform::InstallSdlMessageBox();
    platform::MessageBox(nullptr, "box of a program that ends", argv[1], platform::MB_OK);
    return 0;
}
