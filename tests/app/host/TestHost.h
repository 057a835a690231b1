#pragma once

#include <map>
#include <string>
#include <utility>

#include "HostActivity.h"
#include "engine/base/ScopedSlot.h"
#include "engine/runtime/HostMethodRegistry.h"

// A host that offers only the methods a test registers, under the host activity's class path,
// and counts how often each one was called. Installed in the process context for its lifetime.
struct TestHost {
    engine::HostMethodRegistry registry;
    std::map<std::string, int> calls;  // by method name

    engine::ScopedSlot<engine::HostMethodRegistry> installed{&engine::Context::hostMethods,
                                                             &registry};

    TestHost() = default;
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Registers `function` as `name` with `signature`; every call is counted first.
    template <typename Function>
    bool add(const std::string& name, const std::string& signature, Function function) {
        return registry.add(kHostActivityClassPath, name, signature,
                            [this, name, function](auto&&... args) mutable
                            -> decltype(function(std::forward<decltype(args)>(args)...)) {
                                ++calls[name];
                                return function(std::forward<decltype(args)>(args)...);
                            });
    }

    int callCount(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
    int totalCalls() const {
        int total = 0;
        for (const auto& [name, count] : calls) total += count;
        return total;
    }
};
