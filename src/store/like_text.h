#pragma once

#include <QString>

// Typed text in a LIKE search. "%" and "_" that a user types are letters to find, not wildcards:
// every LIKE that takes typed text binds a pattern made here and follows "LIKE ?" with Escape.
namespace LikeText {

// Follows "LIKE ?": the backslash escapes the next character of the bound pattern. SQLite and
// PostgreSQL (LIKE and ILIKE) read it alike.
inline constexpr const char* Escape = " ESCAPE '\\'";

// The typed text with "%", "_" and the backslash escaped: it matches only itself.
QString literal(const QString& typed);
// Matches every text that begins with the typed text.
QString startsWith(const QString& typed);

}  // namespace LikeText
