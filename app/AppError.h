#pragma once

#include <stdexcept>
#include <string>

// An error that ends a command. It leaves the handler, and the application
// shows its message in the standard error box; the program carries on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string &message) : std::runtime_error(message) {}
};
