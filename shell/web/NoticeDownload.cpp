/*
 * Fetches one notice page on a worker thread and reports the end by a window message. Start
 * launches Run, Run calls Fetch, and libcurl hands each chunk to a Transfer, which holds bytes
 * back until the marker is checked and then writes them to the local file. The worker shares two
 * atomics with the owner: one carries the result out, the other carries the wish to stop in.
 * TakeText later reads the file and deletes it.
 */
#include "shell/web/NoticeDownload.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/CurlLibrary.h"
#include "platform/MessageLoop.h"
#include "platform/PathName.h"
#include "platform/WindowApi.h"

namespace shell {

namespace {

constexpr size_t MARKER_BYTES = 8;

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the transfer has written so far. Nothing is written before the first
// eight bytes are in and carry the marker.
struct Transfer {
  std::FILE* file = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  std::string head;
  size_t written = 0;
  bool rejected = false;

  // A page shorter than the marker can end without a transfer error, so the length is tested here
  // too.
  bool Accepted() const { return head.size() >= MARKER_BYTES && !rejected; }

  bool Write(const char* data, size_t size) {
    // Tested before writing: exactly 262144 bytes in all still pass, one more stops the transfer.
    if (written + size > NoticeDownload::MAX_BYTES) return false;
    if (std::fwrite(data, 1, size, file) != size) return false;
    written += size;
    return true;
  }

  // False stops the transfer.
  bool Take(const char* data, size_t size) {
    if (head.size() < MARKER_BYTES) {
      // The marker may be split over chunks. With chunks of 5 and 10 bytes, the first only fills
      // the head; the second gives it 3 more, the 8 head bytes are written, then the remaining 7.
      const size_t part = std::min(size, MARKER_BYTES - head.size());
      head.append(data, part);
      data += part;
      size -= part;
      if (head.size() < MARKER_BYTES) return true;
      if (strncasecmp(head.c_str(), NoticeDownload::MARKER, MARKER_BYTES) != 0) {
        rejected = true;
        return false;
      }
      if (!Write(head.data(), head.size())) return false;
    }
    return size == 0 || Write(data, size);
  }
};

size_t OnData(char* data, size_t itemSize, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t size = itemSize * count;
  // Any count other than the one received makes libcurl end the transfer with an error.
  return transfer->Take(data, size) ? size : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

// Opened for reading and writing, created when missing: a rejected page
// leaves the file as it was.
std::unique_ptr<std::FILE, FileClose> OpenLocalFile(const std::string& path) {
  const std::string disk = platform::ToDiskPath(path);
  std::FILE* file = std::fopen(disk.c_str(), "r+b");
  if (file == nullptr) file = std::fopen(disk.c_str(), "w+b");
  return std::unique_ptr<std::FILE, FileClose>(file);
}

}  // namespace

NoticeDownload::NoticeDownload(platform::HWND window, std::string host, std::string path, std::string localFile)
    : window_(window), url_("http://" + host + "/" + path), localFile_(std::move(localFile)) {}

NoticeDownload::~NoticeDownload() {
  // Set before the join, so that a running transfer stops at its next progress call instead of
  // running to its end. A job never started has no thread to join.
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

void NoticeDownload::Start() {
  Curl();  // its set-up is done here, before the thread starts
  thread_ = std::thread(&NoticeDownload::Run, this);
}

void NoticeDownload::Run() {
  // The result is stored before the message is posted, so its receiver can read it at once.
  downloaded_ = Fetch();
  if (platform::IsWindow(window_)) {
    platform::PostMessage(window_, WM_FRAME_NOTICE_READY, reinterpret_cast<platform::WPARAM>(this), 0);
  }
}

bool NoticeDownload::Fetch() {
  const CurlApi* api = Curl();
  if (!api) return false;
  std::unique_ptr<CURL, CurlHandleCleanup> curl(api->easyInit());
  if (!curl) return false;
  auto file = OpenLocalFile(localFile_);
  if (!file) return false;
  Transfer transfer;
  transfer.file = file.get();
  transfer.cancelled = &cancelled_;
  CURL* c = curl.get();
  api->easySetopt(c, CURLOPT_URL, url_.c_str());
  // The address is made of the hall's host text: plain web pages only.
  api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api->easySetopt(c, CURLOPT_MAXREDIRS, 3L);
  api->easySetopt(c, CURLOPT_FAILONERROR, 1L);
  // Timeouts must not use signals, because this runs on a worker thread.
  api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
  api->easySetopt(c, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S);
  api->easySetopt(c, CURLOPT_TIMEOUT, TRANSFER_TIMEOUT_S);
  api->easySetopt(c, CURLOPT_WRITEFUNCTION, &OnData);
  api->easySetopt(c, CURLOPT_WRITEDATA, &transfer);
  api->easySetopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  api->easySetopt(c, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls are off by default; without this line the cancel flag would not be looked at.
  api->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
  if (api->easyPerform(c) != CURLE_OK || !transfer.Accepted()) return false;
  // Buffered bytes must be in the file before its length is set, and a failed write shows here.
  if (std::fflush(file.get()) != 0) return false;
  std::error_code failed;
  // The file was opened without being emptied: a 500-byte page over an old one of 800 bytes would
  // keep 300 old bytes at its end.
  std::filesystem::resize_file(platform::ToDiskPath(localFile_), transfer.written, failed);
  return !failed;
}

std::optional<std::string> NoticeDownload::TakeText(const std::string& localFile) {
  const std::string disk = platform::ToDiskPath(localFile);
  std::optional<std::string> text;
  {
    std::ifstream in(disk, std::ios::binary);
    if (in) {
      std::string bytes;
      // One byte over the limit, so that a file which is too long can be told from one of just the
      // full length.
      bytes.resize(MAX_BYTES + 1);
      in.read(bytes.data(), std::streamsize(bytes.size()));
      bytes.resize(size_t(in.gcount()));
      if (bytes.size() <= MAX_BYTES) text = std::move(bytes);
    }
  }
  std::error_code ignored;
  std::filesystem::remove(disk, ignored);
  return text;
}

}  // namespace shell
