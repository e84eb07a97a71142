#pragma once
// Waits for a call that must not block on a FIFO's open. Past the deadline a
// writer opens each FIFO, so that a blocked open returns and the test fails
// instead of hanging. True when the call had to be let go that way.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <initializer_list>
#include <string>

namespace testwait {

template <typename T>
bool ReleasedFromFifos(std::future<T>& call, std::initializer_list<std::string> fifos,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool hung = false;
    while (call.wait_until(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) !=
           std::future_status::ready) {
        if (std::chrono::steady_clock::now() < deadline) continue;
        hung = true;
        for (const std::string& f : fifos) {
            const int w = ::open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (w >= 0) ::close(w);
        }
    }
    return hung;
}

}  // namespace testwait
