#pragma once

#include "System/Fatal.h"

#include <functional>
#include <string>

namespace ImageFixtures {

/// The text of the Fatal the action throws, or "<no Fatal>".
inline std::string fatalText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Quarn::Errors::Fatal& e) {
        return e.message();
    }
    return "<no Fatal>";
}

} // namespace ImageFixtures
