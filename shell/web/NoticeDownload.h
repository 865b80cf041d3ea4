#pragma once
// One match notice download: the page "http://<host>/<path>" fetched on a
// worker thread into a local file, accepted only when it starts with the
// marker "<notify>" (any case). When it ends, the job posts
// WM_FRAME_NOTICE_READY (wParam: the job) to its window if that still
// exists. The window owns its jobs until it is destroyed; destroying a job
// cancels a running transfer and waits for its thread, so the thread never
// outlives what it writes to.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>

#include "platform/WinTypes.h"

namespace shell {

class NoticeDownload {
 public:
  static constexpr platform::UINT WM_FRAME_NOTICE_READY = 34327;
  static constexpr const char* MARKER = "<notify>";
  // A notice is a short text: a longer page is not one.
  static constexpr size_t MAX_BYTES = 256 * 1024;
  static constexpr long CONNECT_TIMEOUT_S = 10;
  static constexpr long TRANSFER_TIMEOUT_S = 30;

  NoticeDownload(platform::HWND window, std::string host, std::string path, std::string localFile);
  ~NoticeDownload();
  NoticeDownload(const NoticeDownload&) = delete;
  NoticeDownload& operator=(const NoticeDownload&) = delete;

  // Starts the worker thread.
  void Start();
  // Whether the page was accepted and stored whole in the local file.
  bool Downloaded() const { return downloaded_.load(); }
  const std::string& LocalFile() const { return localFile_; }

  // The local file's text, the file deleted; nothing when it cannot be read.
  static std::optional<std::string> TakeText(const std::string& localFile);

 private:
  void Run();
  bool Fetch();

  platform::HWND window_;
  std::string url_;
  std::string localFile_;
  std::atomic<bool> downloaded_{false};
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};

}  // namespace shell
