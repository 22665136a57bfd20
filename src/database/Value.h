#pragma once

#include <optional>
#include <utility>

// One slot of a partial-row value: absent (the column is not written) or present with a value.
// For a nullable column T is std::optional<X>, so "present with NULL" is
// Value<std::optional<X>>(std::nullopt).
template <typename T> class Value
{
public:
    Value() = default;
    Value(T v) : m_present(true), m_value(std::move(v)) {} // NOLINT(google-explicit-constructor)

    static Value absent() { return Value(); }

    bool present() const { return m_present; }
    const T &value() const { return m_value; }

    bool operator==(const Value &other) const
    {
        return m_present == other.m_present && (!m_present || m_value == other.m_value);
    }

private:
    bool m_present = false;
    T m_value{};
};
