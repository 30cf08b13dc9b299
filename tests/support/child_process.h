#pragma once

#include <QStringList>

// A test that needs a part of itself in a process of its own (a station with its own connection,
// killed when the test says) starts its own test program again as "--child NAME ARG...": main
// then runs the step registered under NAME instead of the tests, and exits with its result.
namespace ChildProcess {

using Step = int (*)(const QStringList& args);

// Registers a step; for a static initialiser (returns true).
bool add(const char* name, Step step);
// In main, before the tests: runs the step when this process was started as a child. True (and
// *exitCode set) when it was.
bool runIfChild(int argc, char** argv, int* exitCode);
// The arguments that start this test program as the child step NAME with args.
QStringList arguments(const char* name, const QStringList& args);

}  // namespace ChildProcess
