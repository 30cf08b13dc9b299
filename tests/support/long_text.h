#pragma once

#include <QString>

// A text of letters and digits that does not compress (a server stores a long repetitive text in a
// few bytes, and then it fits where a real long reference does not), the same in every run.
inline QString incompressibleText(int length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    text.reserve(length);
    quint32 state = 12345;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        text += QLatin1Char(letters[(state >> 16) % 62]);
    }
    return text;
}
