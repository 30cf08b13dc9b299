#pragma once
// A benchmark that needs processes of its own (stations with connections of their own on one
// server) starts this program again as "--child NAME ARG...": main then runs the step registered
// under NAME instead of the benchmarks, and ends with its result.
#include <QStringList>
#include <map>
#include <string>

namespace BenchChild {

using Step = int (*)(const QStringList& args);

inline std::map<std::string, Step>& steps()
{
    static std::map<std::string, Step> registered;
    return registered;
}

// Registers a step; for a static initialiser (returns true).
inline bool add(const char* name, Step step)
{
    steps()[name] = step;
    return true;
}

// The arguments that start this program as the child step NAME with args.
inline QStringList arguments(const char* name, const QStringList& args)
{
    return QStringList{QStringLiteral("--child"), QString::fromLatin1(name)} + args;
}

}  // namespace BenchChild
