#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// A copy of the current-account buffers of App (every Students field, the account's family ID and
// its photo). The till takes one before an operation that loads other accounts into those
// buffers (a look-up that may miss, the pricing of pending entries, the family of a deposit) and
// puts it back afterwards, so the buffers keep describing the account open at the till.
class StudentBuffer {
public:
    // The buffers as they stand now.
    static StudentBuffer take();
    // Puts the copy back into App.
    void restore() const;

private:
    QVector<QString> m_texts;
    QImage m_pict;
};
