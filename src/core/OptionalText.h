#pragma once

#include <QString>
#include <atomic>
#include <optional>
#include <type_traits>
#include <utility>

// An optional text held in one pointer. A store record has five optional texts that are absent for
// most items (sender, reactions, thumbnail, cloud preview name, metadata); as std::optional<QString>
// they cost 32 bytes each even when empty, as this 8. A present text lives in a small shared box,
// so copying a record shares it (as a QString copy would) instead of copying the characters.
// Reads like std::optional<QString>: has_value, *, ->, value_or, reset, comparison with nullopt,
// and it converts to and from std::optional<QString> for the interfaces that take one.
class OptionalText
{
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}                         // NOLINT(google-explicit-constructor)
    OptionalText(const QString &text) : m_box(new Box{{1}, text}) {} // NOLINT(google-explicit-constructor)
    OptionalText(QString &&text) : m_box(new Box{{1}, std::move(text)}) {} // NOLINT
    // Anything a QString is made from (a literal, a QLatin1String ...).
    template <typename T, typename = std::enable_if_t<std::is_constructible_v<QString, T &&> &&
                                                      !std::is_same_v<std::decay_t<T>, QString> &&
                                                      !std::is_same_v<std::decay_t<T>, OptionalText> &&
                                                      !std::is_same_v<std::decay_t<T>, std::nullopt_t>>>
    OptionalText(T &&text) : OptionalText(QString(std::forward<T>(text))) // NOLINT
    {}
    OptionalText(const std::optional<QString> &text) // NOLINT(google-explicit-constructor)
    {
        if (text)
            m_box = new Box{{1}, *text};
    }
    OptionalText(std::optional<QString> &&text) // NOLINT(google-explicit-constructor)
    {
        if (text)
            m_box = new Box{{1}, std::move(*text)};
    }
    OptionalText(const OptionalText &other) noexcept : m_box(other.m_box)
    {
        if (m_box)
            m_box->refs.fetch_add(1, std::memory_order_relaxed);
    }
    OptionalText(OptionalText &&other) noexcept : m_box(std::exchange(other.m_box, nullptr)) {}
    OptionalText &operator=(const OptionalText &other) noexcept
    {
        OptionalText copy(other);
        swap(copy);
        return *this;
    }
    OptionalText &operator=(OptionalText &&other) noexcept
    {
        OptionalText moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~OptionalText() { release(); }

    void swap(OptionalText &other) noexcept { std::swap(m_box, other.m_box); }

    bool has_value() const noexcept { return m_box != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    // Only when has_value(), as with std::optional.
    const QString &operator*() const noexcept { return m_box->text; }
    const QString *operator->() const noexcept { return &m_box->text; }
    const QString &value() const
    {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->text;
    }
    QString value_or(const QString &fallback) const { return m_box ? m_box->text : fallback; }
    void reset() noexcept
    {
        release();
        m_box = nullptr;
    }

    std::optional<QString> toOptional() const
    {
        return m_box ? std::optional<QString>(m_box->text) : std::nullopt;
    }
    operator std::optional<QString>() const { return toOptional(); } // NOLINT(google-explicit-constructor)

    friend bool operator==(const OptionalText &a, const OptionalText &b) noexcept
    {
        if (a.m_box == b.m_box)
            return true;
        return a.m_box && b.m_box && a.m_box->text == b.m_box->text;
    }
    friend bool operator==(const OptionalText &a, std::nullopt_t) noexcept { return !a.m_box; }
    friend bool operator==(const OptionalText &a, const QString &b) noexcept
    {
        return a.m_box && a.m_box->text == b;
    }
    friend bool operator==(const OptionalText &a, const std::optional<QString> &b) noexcept
    {
        return b ? a == *b : !a.m_box;
    }

private:
    struct Box
    {
        std::atomic<int> refs;
        QString text;
    };
    void release() noexcept
    {
        if (m_box && m_box->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_box;
    }

    Box *m_box = nullptr;
};

Q_DECLARE_TYPEINFO(OptionalText, Q_RELOCATABLE_TYPE);
