#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

// The host's static methods, the way the app's host call helper finds them: by class path
// (slash-separated, "org/example/Activity"), method name and type signature in the JNI notation
// ("(F)V"). A host (the desktop activity, a test) registers the methods it offers; a method that
// is not registered, or registered under another signature, is not found. Installed in
// engine::context().hostMethods by whoever owns it. Main thread only.

namespace engine {

class HostMethodRegistry {
  public:
    // A string result that may be null (nullopt), as a Java string may be.
    using NullableString = std::optional<std::string>;
    // A string array result that may be null, whose elements may be null.
    using NullableStringArray = std::optional<std::vector<NullableString>>;

    // One callable per call shape; the comment names the signature each one is registered with.
    using VoidMethod = std::function<void()>;                          // "()V"
    using FloatArgMethod = std::function<void(float)>;                 // "(F)V"
    using DoubleArgMethod = std::function<void(double)>;               // "(D)V"
    using StringArgMethod = std::function<void(const std::string&)>;   // "(Ljava/lang/String;)V"
    using DoubleLongArgMethod = std::function<void(double, int64_t)>;  // "(DJ)V"
    using IntResultMethod = std::function<int()>;                      // "()I"
    using BoolResultMethod = std::function<bool()>;                    // "()Z"
    using DoubleResultMethod = std::function<double()>;                // "()D"
    using StringResultMethod = std::function<NullableString()>;        // "()Ljava/lang/String;"
    using StringArrayResultMethod =
        std::function<NullableStringArray()>;  // "()[Ljava/lang/String;"

    using Method = std::variant<VoidMethod, FloatArgMethod, DoubleArgMethod, StringArgMethod,
                                DoubleLongArgMethod, IntResultMethod, BoolResultMethod,
                                DoubleResultMethod, StringResultMethod, StringArrayResultMethod>;

    // The signature that a method of this shape is registered with.
    static std::string_view signatureOf(const Method& method);

    // Registers `function` under the three keys, as the shape that `signature` names, replacing a
    // method registered under the same keys. Returns false and logs an assertion, registering
    // nothing, when the signature is not one of the shapes above, the function cannot be called
    // as that shape, a key is empty or the function is empty.
    template <typename Function>
    bool add(std::string_view classPath, std::string_view name, std::string_view signature,
             Function&& function);

    // Removes the method under the three keys; false if there was none.
    bool remove(std::string_view classPath, std::string_view name, std::string_view signature);
    // Removes every method registered under the class path.
    void removeClass(std::string_view classPath);
    void clear() { m_methods.clear(); }
    int size() const { return static_cast<int>(m_methods.size()); }

    // The method under exactly these three keys, or null. The pointer stays valid until that
    // method is removed or replaced.
    const Method* find(std::string_view classPath, std::string_view name,
                       std::string_view signature) const;

  private:
    using Key = std::tuple<std::string, std::string, std::string>;

    bool insert(std::string_view classPath, std::string_view name, std::string_view signature,
                std::optional<Method> method);

    template <typename Shape, typename Function>
    static std::optional<Method> wrap(Function&& function);

    // Whether `Function` can be held as the shape. A function with no result is ruled out for a
    // shape that has one before std::function is asked: some standard libraries fail to compile
    // that question (through std::optional's constructors) instead of answering false.
    template <typename Function, typename Result, typename... Args>
    static constexpr bool fits(std::type_identity<std::function<Result(Args...)>>) {
        if constexpr (!std::is_invocable_v<Function&, Args...>) {
            return false;
        } else if constexpr (std::is_void_v<std::invoke_result_t<Function&, Args...>> &&
                             !std::is_void_v<Result>) {
            return false;
        } else {
            return std::is_constructible_v<std::function<Result(Args...)>, Function&&>;
        }
    }

    // Orders the keys as three views, so a lookup by views makes no strings.
    struct KeyOrder {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return views(a) < views(b);
        }
        template <typename T>
        static std::tuple<std::string_view, std::string_view, std::string_view> views(
            const T& key) {
            return {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
        }
    };
    std::map<Key, Method, KeyOrder> m_methods;
};

// --- templates ---

template <typename Shape, typename Function>
std::optional<HostMethodRegistry::Method> HostMethodRegistry::wrap(Function&& function) {
    if constexpr (fits<Function>(std::type_identity<Shape>{})) {
        Shape shape(std::forward<Function>(function));
        if (!shape) return std::nullopt;
        return Method(std::in_place_type<Shape>, std::move(shape));
    } else {
        return std::nullopt;
    }
}

template <typename Function>
bool HostMethodRegistry::add(std::string_view classPath, std::string_view name,
                             std::string_view signature, Function&& function) {
    using F = Function&&;
    std::optional<Method> method;
    if (signature == "()V") {
        method = wrap<VoidMethod>(std::forward<F>(function));
    } else if (signature == "(F)V") {
        method = wrap<FloatArgMethod>(std::forward<F>(function));
    } else if (signature == "(D)V") {
        method = wrap<DoubleArgMethod>(std::forward<F>(function));
    } else if (signature == "(Ljava/lang/String;)V") {
        method = wrap<StringArgMethod>(std::forward<F>(function));
    } else if (signature == "(DJ)V") {
        method = wrap<DoubleLongArgMethod>(std::forward<F>(function));
    } else if (signature == "()I") {
        method = wrap<IntResultMethod>(std::forward<F>(function));
    } else if (signature == "()Z") {
        method = wrap<BoolResultMethod>(std::forward<F>(function));
    } else if (signature == "()D") {
        method = wrap<DoubleResultMethod>(std::forward<F>(function));
    } else if (signature == "()Ljava/lang/String;") {
        method = wrap<StringResultMethod>(std::forward<F>(function));
    } else if (signature == "()[Ljava/lang/String;") {
        method = wrap<StringArrayResultMethod>(std::forward<F>(function));
        // A host that builds its lists without nulls may hand back a plain vector of strings.
        if constexpr (!fits<F>(std::type_identity<StringArrayResultMethod>{}) &&
                      std::is_invocable_r_v<std::vector<std::string>, F>) {
            method = wrap<StringArrayResultMethod>(
                [f = std::forward<F>(function)]() mutable -> NullableStringArray {
                    std::vector<std::string> plain = f();
                    return std::vector<NullableString>(std::make_move_iterator(plain.begin()),
                                                       std::make_move_iterator(plain.end()));
                });
        }
    }
    return insert(classPath, name, signature, std::move(method));
}

}  // namespace engine
