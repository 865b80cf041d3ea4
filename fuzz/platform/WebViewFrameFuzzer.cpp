// Bytes from the web view program, which shows pages from anywhere: cut into
// frames (in two pieces, as a socket may hand them over) and every frame's
// fields read as the client reads them.
#include <cstddef>
#include <cstdint>

#include "platform/WebViewProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::webview;
  FrameReceiver receiver;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  if (receiver.Feed(data, cut)) receiver.Feed(data + cut, size - cut);
  while (auto frame = receiver.Next()) {
    FrameReader reader(frame->body);
    if (frame->kind == Kind::AskNavigate) reader.Number();
    reader.Bytes();
  }
  return 0;
}
