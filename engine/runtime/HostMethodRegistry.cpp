/*
 * Stores host functions under a class path, a method name and a JNI-style signature. insert checks
 * the names, the signature and the function in turn and reports the first that fails without
 * touching the table. find and the removals look entries up by the same exact text, so a
 * differently spelled signature is a different method.
 */
#include "engine/runtime/HostMethodRegistry.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Indexed like the alternatives of HostMethodRegistry::Method.
constexpr std::string_view kSignatures[] = {
    "()V",                    // VoidMethod
    "(F)V",                   // FloatArgMethod
    "(D)V",                   // DoubleArgMethod
    "(Ljava/lang/String;)V",  // StringArgMethod
    "(DJ)V",                  // DoubleLongArgMethod
    "()I",                    // IntResultMethod
    "()Z",                    // BoolResultMethod
    "()D",                    // DoubleResultMethod
    "()Ljava/lang/String;",   // StringResultMethod
    "()[Ljava/lang/String;",  // StringArrayResultMethod
};
// Catches a missing or extra entry but not a wrong order, so a new alternative needs its signature
// at the same position.
static_assert(std::size(kSignatures) == std::variant_size_v<HostMethodRegistry::Method>);

bool isKnownSignature(std::string_view signature) {
    for (std::string_view known : kSignatures) {
        if (known == signature) return true;
    }
    return false;
}

}  // namespace

// The variant's index picks the text: a StringArgMethod is alternative 3 and gives
// "(Ljava/lang/String;)V".
std::string_view HostMethodRegistry::signatureOf(const Method& method) {
    return kSignatures[method.index()];
}

bool HostMethodRegistry::insert(std::string_view classPath, std::string_view name,
                                std::string_view signature, std::optional<Method> method) {
    const std::string where = std::string(classPath) + "." + std::string(name);
    if (classPath.empty() || name.empty()) {
        logAssert("HostMethodRegistry::add()", "empty class path or method name (\"%s\")",
                  where.c_str());
        return false;
    }
    if (!isKnownSignature(signature)) {
        // A string_view need not end in a null character, so its length is passed along with its
        // data.
        logAssert("HostMethodRegistry::add()", "%s: unsupported signature \"%.*s\"", where.c_str(),
                  static_cast<int>(signature.size()), signature.data());
        return false;
    }
    if (!method) {
        logAssert("HostMethodRegistry::add()",
                  "%s: the function is empty or cannot be called as \"%.*s\"", where.c_str(),
                  static_cast<int>(signature.size()), signature.data());
        return false;
    }
    Key key{std::string(classPath), std::string(name), std::string(signature)};
    // Adding the same class, name and signature again replaces the function, while the same name
    // with another signature gets an entry of its own.
    m_methods.insert_or_assign(std::move(key), std::move(*method));
    return true;
}

bool HostMethodRegistry::remove(std::string_view classPath, std::string_view name,
                                std::string_view signature) {
    auto it = m_methods.find(std::make_tuple(classPath, name, signature));
    if (it == m_methods.end()) return false;
    m_methods.erase(it);
    return true;
}

void HostMethodRegistry::removeClass(std::string_view classPath) {
    // Drops the class's methods whatever their name or signature. The path must match whole:
    // removing "a/B" leaves "a/BC" in place.
    std::erase_if(m_methods,
                  [classPath](const auto& entry) { return std::get<0>(entry.first) == classPath; });
}

const HostMethodRegistry::Method* HostMethodRegistry::find(std::string_view classPath,
                                                           std::string_view name,
                                                           std::string_view signature) const {
    auto it = m_methods.find(std::make_tuple(classPath, name, signature));
    // Points into the table, so it must not be used after the entry is removed.
    return it == m_methods.end() ? nullptr : &it->second;
}

}  // namespace engine
