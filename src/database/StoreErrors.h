#pragma once

#include <stdexcept>

// A partial-row value that breaks a column rule (missing required slot, title length).
// Raised before any SQL runs, so nothing is written.
class InvalidDataError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};
