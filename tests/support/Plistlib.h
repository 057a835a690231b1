#pragma once

// Python's plistlib as an outside writer and reader of property lists, for tests that hold our
// files against an implementation nobody here wrote. Tests skip when python3 is missing
// (scripts/install-deps.sh installs it).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testsupport::plistlib {

// True when python3 with plistlib can run.
inline bool available() {
    static const bool found =
        std::system("python3 -c 'import plistlib, json' >/dev/null 2>&1") == 0;
    return found;
}

inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `script` with python3, `arguments` as sys.argv[1:]; its standard output. A script that
// fails fails the test, with what it printed.
inline std::string runPython(const std::string& script,
                             const std::vector<std::string>& arguments = {}) {
    char path[] = "/tmp/drumkit-plistlib-XXXXXX.py";
    const int fd = ::mkstemps(path, 3);
    if (fd < 0) {
        ADD_FAILURE() << "no temporary file for the script";
        return {};
    }
    ::close(fd);
    std::ofstream(path, std::ios::trunc) << script;
    std::string command = std::string("python3 ") + path;
    for (const std::string& argument : arguments) {
        command += ' ';
        command += shellQuoted(argument);
    }
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        EXPECT_EQ(::pclose(pipe), 0) << output;
    }
    ::unlink(path);
    return output;
}

// The Python that turns a loaded value into JSON that keeps its type: str -> string,
// int -> integer, bool -> boolean, float -> {"real": its shortest text}, dict -> object,
// list -> array, datetime -> {"date": ISO text}, bytes -> {"data": base64}. (JSON would compare
// 2 and 2.0 as equal; an object tells a real apart.) With `order`, every object also
// lists its keys, in the file's order, under "__order__".
inline const char* const kToJson = R"(
import base64, datetime, json, plistlib, sys
def as_json(value, order):
    if isinstance(value, dict):
        out = {k: as_json(v, order) for k, v in value.items()}
        if order:
            out["__order__"] = list(value.keys())
        return out
    if isinstance(value, list):
        return [as_json(v, order) for v in value]
    if isinstance(value, datetime.datetime):
        return {"date": value.strftime("%Y-%m-%dT%H:%M:%SZ")}
    if isinstance(value, bytes):
        return {"data": base64.b64encode(value).decode()}
    if isinstance(value, float):
        return {"real": repr(value)}
    return value
)";

// The file at `path` as plistlib loads it (see kToJson); null when it does not load.
inline nlohmann::json load(const std::string& path, bool withKeyOrder = false) {
    const std::string output = runPython(std::string(kToJson) + R"(
with open(sys.argv[1], "rb") as f:
    data = plistlib.load(f)
print(json.dumps(as_json(data, sys.argv[2] == "1"), ensure_ascii=True))
)",
                                         {path, withKeyOrder ? "1" : "0"});
    return nlohmann::json::parse(output, nullptr, false);
}

// Writes `value`, a Python expression (datetime is imported), to `path` with plistlib's XML
// writer, keys in the order written.
inline void dump(const std::string& path, const std::string& value) {
    runPython("import datetime, plistlib, sys\nvalue = " + value +
                  "\nwith open(sys.argv[1], 'wb') as f:\n"
                  "    plistlib.dump(value, f, fmt=plistlib.FMT_XML, sort_keys=False)\n",
              {path});
}

}  // namespace testsupport::plistlib
