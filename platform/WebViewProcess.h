#pragma once
// The client's side of one web view: starts the web view program over a
// rectangle of a window of ours, drives it over a socket pair and hands its
// questions and reports to handlers on the thread that started it. Before
// every navigation the program waits for `beforeNavigate` to allow or cancel
// it. The program ends when this object closes the socket or the client
// ends; when the program ends on its own (killed, crashed) or its socket
// ends, `ended` is told and every later call answers false: nothing of the
// client depends on it. The owner then closes the object to collect the
// program.

#include "platform/WinTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The web view program; "qomi-webview" in the program folder unless set.
void SetWebViewProgram(std::string diskPath);
std::string GetWebViewProgram();

class WebViewProcess {
public:
    struct Handlers {
        // True allows the navigation to the address (UTF-8, as the page has
        // it); byPlayer when the player's own input in the page made it.
        std::function<bool(const std::string& address, bool byPlayer)> beforeNavigate;
        std::function<void(const std::string& address)> loaded;
        std::function<void(const std::string& address)> loadFailed;
        std::function<void()> ended;
    };

    explicit WebViewProcess(Handlers handlers);
    // Ends the program and waits for it (it is killed when it lingers).
    ~WebViewProcess();
    WebViewProcess(const WebViewProcess&) = delete;
    WebViewProcess& operator=(const WebViewProcess&) = delete;

    // Starts the program with a hidden view over `rect` of the parent's
    // client area; the handlers are called on the calling thread, from its
    // message loop. A handler must not close or destroy this object.
    bool Start(HWND parent, const RECT& rect);
    // No post data makes an ordinary GET; headers are "Name: value" lines.
    bool Navigate(const std::string& address, const std::string& headers, const std::string* postData);
    bool Show(bool shown);
    bool Move(const RECT& rect);
    // Clicks, in document order, every link and area of the page shown whose
    // inner text equals `text` (UTF-8); the page only ever gets the text as a
    // value, never as script.
    bool ClickLinks(const std::string& text);
    // Ends the program (killed when it lingers) and collects it; answers its
    // exit status (128 + N when signal N ended it), -1 when none ran or it
    // could not be collected.
    int Close();

    bool Running() const;
    // The program's process id, -1 when none was started.
    int ProcessId() const { return pid_; }

private:
    class Notifier;
    struct Inbox;

    // The reader thread has seen the end of the socket (or none was opened).
    bool EndReceived() const;
    // Waits until the socket has input or its end, or the program ended;
    // false for the program's end with nothing left to read.
    bool AwaitInput() const;
    void ReadLoop();
    void HandleInbox();

    Handlers handlers_;
    HWND parent_ = nullptr;
    bool nativeParent_ = false;
    bool endReported_ = false;
    int fd_ = -1;
    int pid_ = -1;
    int processEnd_ = -1;  // polls readable once the program has ended
    std::unique_ptr<Inbox> inbox_;
    std::unique_ptr<Notifier> notifier_;
};

} // namespace platform
