// The benchmarks run inside a QApplication on the offscreen platform, as the tests do, so that a
// benchmark can draw a window. The program ends with a failure when a benchmark reported an error.
#include "bench_child.h"
#include "bench_size.h"

#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// The report as the command line asks for it, noting whether a run ended in an error.
class ErrorsNoted : public benchmark::BenchmarkReporter {
public:
    explicit ErrorsNoted(benchmark::BenchmarkReporter* shown) : m_shown(shown) {}
    bool errors = false;
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            errors = errors || run.error_occurred;
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

private:
    benchmark::BenchmarkReporter* m_shown;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --smoke is this program's own (bench_size.h); the library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            BenchSize::smoke() = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0) {
        const auto step = BenchChild::steps().find(argv[2]);
        if (step == BenchChild::steps().end())
            return 3;
        QStringList args;
        for (int i = 3; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return step->second(args);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ErrorsNoted report(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return report.errors ? 1 : 0;
}
