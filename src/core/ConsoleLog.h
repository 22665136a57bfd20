#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one path by which the app writes to its console. Tagged lines look like
// "--- [TAG] message ---"; debug lines are written as they come. Secrets never go through here.
class ConsoleLog
{
public:
    static void line(const QString &tag, const QString &message);
    static void debug(const QString &text);

    // Everything written while a Capture lives is also recorded (from any thread).
    class Capture
    {
    public:
        Capture();
        ~Capture();
        Capture(const Capture &) = delete;
        Capture &operator=(const Capture &) = delete;
        QStringList lines() const;
        void clear();
    };

private:
    static void write(const QString &text);
};
