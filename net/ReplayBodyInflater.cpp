#include "net/ReplayBodyInflater.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/core/HugePageAllocator.h"

namespace net {
namespace {

// How far past the bytes asked for one step inflates: 16 pages.
constexpr size_t kStepBytes = 64 * 1024;

}  // namespace

ReplayBodyInflater::ReplayBodyInflater() : reached_(SIZE_MAX), imageBytes_(SIZE_MAX) {}

ReplayBodyInflater::ReplayBodyInflater(std::string file, size_t bodyOffset, size_t imageBytes)
    : file_(std::make_unique<const std::string>(std::move(file))),
      stream_(std::span(reinterpret_cast<const uint8_t*>(file_->data()), file_->size()).subspan(bodyOffset)),
      reached_(bodyOffset),
      imageBytes_(imageBytes) {}

bool ReplayBodyInflater::Reach(uint8_t* image, size_t end) {
    if (end > imageBytes_) return false;
    if (end <= reached_) return true;
    const size_t target = std::min(imageBytes_, std::max(end, reached_ + kStepBytes));
    // The step's pages come in one call, not a fault each.
    huge_pages::MakePresent(image + reached_, target - reached_);
    reached_ += stream_.Inflate(image + reached_, target - reached_);
    return end <= reached_;
}

}  // namespace net
