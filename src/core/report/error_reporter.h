// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace varkon::report {

// Where the socket layer and the fetch send a failure: the application's error box, or a test's record.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    // Shows or records one error; message is the error's text in UTF-8. May run a nested event loop.
    virtual void reportError(const std::string& message) = 0;
};

} // namespace varkon::report
