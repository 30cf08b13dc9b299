#pragma once

#include <QString>

// The check a data file passes before the program works on it: a file that is empty, that is
// not a database, or whose pages fail the database's quick check is never opened for work, so
// nothing is ever written into it. The check itself writes nothing either (beyond the engine
// finishing a transaction that a crash left half-written, which makes the file whole again).
namespace DataFileCheck {

enum class Fault { None, Empty, NotADatabase, Damaged };

struct Finding {
    Fault fault = Fault::None;
    QString detail;  // the database's own words, where it gave any
};

// A path that is no file, or a file that cannot be opened at all, gives Fault::None: the
// ordinary open reports those.
Finding inspect(const QString& path);

// What is wrong, in words, to follow the file's name: "is empty: it holds no data at all", ...
QString problem(const Finding& finding);

}  // namespace DataFileCheck
