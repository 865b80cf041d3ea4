#pragma once
// Why an X display named like DISPLAY does not take a client, found by
// connecting to its socket as an X client would: the display name is not
// one, no server listens where it points, the connection is refused, or the
// server took the connection (then it refused the client itself, most often
// for want of its authority, see XAUTHORITY). SDL says only that X11 is not
// available.

#include <string>

namespace platform {

std::string DescribeXDisplayFailure(const std::string& display);

}  // namespace platform
