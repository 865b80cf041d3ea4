#pragma once
// What the main window and the application need of the link to the hall
// that started the client: whether the hall still runs, the records it sends
// to the game window, and its signature on web addresses. The hall link
// implements it; it hands the window the hall's copy-data records only,
// never a window message that came from outside.

#include <string>

#include "platform/WinTypes.h"

namespace shell {

class HallPeer {
 public:
  virtual ~HallPeer() = default;
  // False once the hall that started the client is gone.
  virtual bool IsHallAlive() = 0;
  // A WM_COPYDATA record that reached the game window from the hall.
  virtual void OnCopyData(const platform::COPYDATASTRUCT& record) = 0;
  // The address, with the hall's signature appended when asked for.
  virtual std::string BuildSignedUrl(const std::string& url, bool withSign) = 0;
};

}  // namespace shell
