#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The one way the app calls the host activity's static methods. Each operation names the class
// by its slash-separated path and the method by name, looks the method up under the signature
// fixed by the operation's shape and calls it; a method the host lacks, or offers under another
// signature, is not called and the operation gives its default (0, false, 0.0, an empty string,
// an empty list). A null string from the host reads as an empty string, a null array as an
// empty list, a null element as an empty string at its position. Main thread only; each call
// waits for the host method to return.

class RV_JniManage {
  public:
    // The one instance, created on the first call and never destroyed.
    static RV_JniManage* sharedManage();

    // "()V": calls the method.
    void getStaticMethod(const char* classPath, const char* methodName);
    // "(F)V": calls the method with `value`.
    void getStaticMethodWithFloat_P(const char* classPath, const char* methodName, float value);
    // "(D)V": calls the method with `value`.
    void getStaticMethodWithDouble_P(const char* classPath, const char* methodName, double value);
    // "(DJ)V": calls the method with `value` and `sample`.
    void getStaticMethodWithDoubleLong_P(const char* classPath, const char* methodName,
                                         double value, int64_t sample);
    // "(Ljava/lang/String;)V": calls the method with the UTF-8 bytes of `text`.
    void getStaticMethodWithString_P(const char* classPath, const char* methodName,
                                     std::string text);
    // "()I": the method's result; 0 when it is missing.
    int getStaticMethodWithInt_R(const char* classPath, const char* methodName);
    // "()Z": the method's result; false when it is missing.
    bool getStaticMethodWithBool_R(const char* classPath, const char* methodName);
    // "()D": the method's result; 0.0 when it is missing.
    double getStaticMethodWithDouble_R(const char* classPath, const char* methodName);
    // "()Ljava/lang/String;": the method's result; empty when it is missing or null.
    std::string getStaticMethodWithString_R(const char* classPath, const char* methodName);
    // "()[Ljava/lang/String;": the method's result in array order; empty when it is missing or
    // null.
    std::vector<std::string> getStaticMethodWithStrVector_R(const char* classPath,
                                                            const char* methodName);

  private:
    RV_JniManage() = default;
};
