/*
 * Turns a call by class path, method name and signature into a run of a registered host method.
 * Each public operation picks a callable shape and the matching signature text, then goes through
 * callVoid, or through callHost when it wants a result. Both use lookUp to fetch a copy of the
 * method from the registry held by the engine context, and both catch whatever the method throws.
 * Nothing is cached between calls, so a method registered later is found by the next call.
 */
#include "RV/RV_JniManage.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/runtime/HostMethodRegistry.h"

namespace {

using Registry = engine::HostMethodRegistry;

// The host method under the three keys, copied: a method may replace or remove itself while it
// runs, and the copy keeps the running one alive.
template <typename Shape>
std::optional<Shape> lookUp(const char* operation, const char* classPath, const char* methodName,
                            std::string_view signature) {
    // Checked before anything else, because both pointers go into the registry search and later
    // into the %s of the log lines. This is the one lookup failure that is reported; the three
    // below return quietly, so a host without the method simply yields the default.
    if (classPath == nullptr || methodName == nullptr) {
        engine::logAssert(operation, "null class path or method name");
        return std::nullopt;
    }
    const Registry* registry = engine::context().hostMethods;
    if (registry == nullptr) return std::nullopt;
    const Registry::Method* method = registry->find(classPath, methodName, signature);
    if (method == nullptr) return std::nullopt;
    // get_if gives null instead of throwing when the stored callable has another type. An entry
    // found under "()I" that doesn't hold the shape asked for is thus treated as missing.
    const Shape* shape = std::get_if<Shape>(method);
    if (shape == nullptr) return std::nullopt;
    return *shape;
}

// Calls the host method when it exists and hands its result through `convert`; otherwise, or
// when the method throws (nothing may escape into the frame loop), `fallback`.
template <typename Shape, typename Result, typename Convert>
Result callHost(const char* operation, const char* classPath, const char* methodName,
                std::string_view signature, Result fallback, Convert convert) {
    std::optional<Shape> method = lookUp<Shape>(operation, classPath, methodName, signature);
    if (!method) return fallback;
    // The conversion runs inside the try as well, so an exception raised while the result is being
    // converted also ends in the fallback.
    try {
        return convert((*method)());
    } catch (const std::exception& error) {
        engine::log("%s: host method %s.%s threw: %s", operation, classPath, methodName,
                    error.what());
    } catch (...) {
        engine::log("%s: host method %s.%s threw", operation, classPath, methodName);
    }
    // Reached only after one of the handlers has logged. The caller can't tell this default from
    // the one for a missing method, or from a host that really returned that value.
    return fallback;
}

// The same for a method without a result.
template <typename Shape, typename... Args>
void callVoid(const char* operation, const char* classPath, const char* methodName,
              std::string_view signature, Args&&... args) {
    // Shape is named by the caller while Args are deduced, so the arguments must fit the shape's
    // parameters in number and order.
    std::optional<Shape> method = lookUp<Shape>(operation, classPath, methodName, signature);
    if (!method) return;
    try {
        (*method)(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        engine::log("%s: host method %s.%s threw: %s", operation, classPath, methodName,
                    error.what());
    } catch (...) {
        engine::log("%s: host method %s.%s threw", operation, classPath, methodName);
    }
}

// Taken by value so that the text can be moved out instead of copied; an empty optional becomes an
// empty string.
std::string fromNullable(Registry::NullableString text) {
    return text ? std::move(*text) : std::string();
}

}  // namespace

// The local static is initialised once, on first use. As the object is held by a plain pointer, no
// destructor runs at exit and late callers still find it valid.
RV_JniManage* RV_JniManage::sharedManage() {
    static RV_JniManage* instance = new RV_JniManage();
    return instance;
}

void RV_JniManage::getStaticMethod(const char* classPath, const char* methodName) {
    callVoid<Registry::VoidMethod>("RV_JniManage::getStaticMethod()", classPath, methodName, "()V");
}

void RV_JniManage::getStaticMethodWithFloat_P(const char* classPath, const char* methodName,
                                              float value) {
    callVoid<Registry::FloatArgMethod>("RV_JniManage::getStaticMethodWithFloat_P()", classPath,
                                       methodName, "(F)V", value);
}

void RV_JniManage::getStaticMethodWithDouble_P(const char* classPath, const char* methodName,
                                               double value) {
    callVoid<Registry::DoubleArgMethod>("RV_JniManage::getStaticMethodWithDouble_P()", classPath,
                                        methodName, "(D)V", value);
}

void RV_JniManage::getStaticMethodWithDoubleLong_P(const char* classPath, const char* methodName,
                                                   double value, int64_t sample) {
    // In the signature D is a double and J a 64-bit integer, so value must come before sample.
    // Shape, signature and argument order have to change together.
    callVoid<Registry::DoubleLongArgMethod>("RV_JniManage::getStaticMethodWithDoubleLong_P()",
                                            classPath, methodName, "(DJ)V", value, sample);
}

void RV_JniManage::getStaticMethodWithString_P(const char* classPath, const char* methodName,
                                               std::string text) {
    callVoid<Registry::StringArgMethod>("RV_JniManage::getStaticMethodWithString_P()", classPath,
                                        methodName, "(Ljava/lang/String;)V", text);
}

int RV_JniManage::getStaticMethodWithInt_R(const char* classPath, const char* methodName) {
    // Result is deduced from the fallback, here the int 0, so the type of that literal also
    // decides the type callHost returns.
    return callHost<Registry::IntResultMethod>("RV_JniManage::getStaticMethodWithInt_R()",
                                               classPath, methodName, "()I", 0,
                                               [](int value) { return value; });
}

bool RV_JniManage::getStaticMethodWithBool_R(const char* classPath, const char* methodName) {
    return callHost<Registry::BoolResultMethod>("RV_JniManage::getStaticMethodWithBool_R()",
                                                classPath, methodName, "()Z", false,
                                                [](bool value) { return value; });
}

double RV_JniManage::getStaticMethodWithDouble_R(const char* classPath, const char* methodName) {
    // The fallback has to be 0.0 and not 0: with an int literal Result would be int, and a host
    // result of 2.5 would come back as 2.0.
    return callHost<Registry::DoubleResultMethod>("RV_JniManage::getStaticMethodWithDouble_R()",
                                                  classPath, methodName, "()D", 0.0,
                                                  [](double value) { return value; });
}

std::string RV_JniManage::getStaticMethodWithString_R(const char* classPath,
                                                      const char* methodName) {
    // An explicit std::string keeps Result a string; a bare "" would make it a character pointer,
    // which the converted text can't be returned as.
    return callHost<Registry::StringResultMethod>("RV_JniManage::getStaticMethodWithString_R()",
                                                  classPath, methodName, "()Ljava/lang/String;",
                                                  std::string(), fromNullable);
}

std::vector<std::string> RV_JniManage::getStaticMethodWithStrVector_R(const char* classPath,
                                                                      const char* methodName) {
    return callHost<Registry::StringArrayResultMethod>(
        "RV_JniManage::getStaticMethodWithStrVector_R()", classPath, methodName,
        "()[Ljava/lang/String;", std::vector<std::string>(),
        [](Registry::NullableStringArray array) {
            std::vector<std::string> list;
            if (!array) return list;
            list.reserve(array->size());
            for (Registry::NullableString& element : *array) {
                // Null elements are kept as empty strings so that positions survive: {"a", null,
                // "b"} becomes {"a", "", "b"}. Callers that pair two lists by index depend on
                // this.
                list.push_back(fromNullable(std::move(element)));
            }
            return list;
        });
}
