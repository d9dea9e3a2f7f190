#pragma once

// One-time initialisation that is safe when first touched from several threads at
// once: the first perform runs its body, every other perform waits for it to end and
// then does nothing. (A value made on first use is better a function-local static.)

#include <mutex>
#include <utility>

namespace corvalen {

class DispatchOnce {
public:
    template <class Body>
    void perform(Body&& body) {
        std::call_once(flag, std::forward<Body>(body));
    }

private:
    std::once_flag flag;
};

}  // namespace corvalen
