/*
 * Draws single texts on a printed page and opens print jobs. The drawing routines run inside
 * place(), which turns a standard exception into a message and returns normally, so the caller
 * goes on with the rest of the page. A job's name is settled before the printer opens.
 */
#include "ui/printing.h"

#include "app/app.h"
#include "platform/printer.h"

#include <cmath>
#include <functional>

namespace Printing {

namespace {

// x + 100 - w, with w the text's width cut toward zero to whole points.
qint64 rightAlignedLeft(platform::Graphics* g, const QString& text, qint64 x)
{
    if (!g)
        throw platform::NilObjectException("PrintLeft");
    // A text 37.8 wide at x = 200 starts at 200 + 100 - 37 = 263. One wider than 100 starts left
    // of x.
    const qint64 w = static_cast<qint64>(std::trunc(g->stringWidth(text)));
    return x + 100 - w;
}

void place(const QString& routine, const std::function<void()>& draw)
{
    try {
        draw();
    } catch (const std::exception&) {
        app().ui().message(QStringLiteral("There was a nilObjectException in ") + routine);
    }
}

}  // namespace

void PRNT(platform::Graphics* g, const QString& text, qint64 x, qint64 y)
{
    place(QStringLiteral("PRNT"), [&] {
        if (!g)
            throw platform::NilObjectException("PRNT");
        g->drawString(text, double(x + app().Horizontal), double(y + app().Verticle));
    });
}

void PrintLeft(platform::Graphics* g, const QString& text, qint64 x, qint64 y)
{
    place(QStringLiteral("PrintLeft"), [&] {
        const qint64 left = rightAlignedLeft(g, text, x);
        g->drawString(text, double(left), double(y));
    });
}

void PrintLft(platform::Graphics* g, const QString& text, qint64 x, qint64 y)
{
    place(QStringLiteral("PrintLeft"), [&] {
        const qint64 left = rightAlignedLeft(g, text, x);
        // The offsets are added after the alignment, so they shift the whole field.
        g->drawString(text, double(left + app().Horizontal), double(y + app().Verticle));
    });
}

std::optional<QPageLayout> PageSetupPrefsLayout()
{
    return platform::pageLayoutFromText(app().PageSetupPrefs);
}

bool PageSetup()
{
    QPageLayout layout = PageSetupPrefsLayout().value_or(QPageLayout());
    if (!app().printer().pageSetup(layout))
        return false;
    // With no stored layout the dialog starts from a default QPageLayout, which is invalid; if it
    // is still so afterwards, the stored text stays as it was.
    if (layout.isValid())
        app().PageSetupPrefs = platform::pageLayoutText(layout);
    return true;
}

void NameJob(const QString& kind)
{
    // No ":" in the time: it names a file.
    app().printer().setJobName(kind + QLatin1Char(' ') +
                               app().clock().now().toString(QStringLiteral("yyyy-MM-dd HH_mm_ss")));
}

std::unique_ptr<platform::Graphics> OpenPrinter(const std::optional<QPageLayout>& layout)
{
    platform::Printer& printer = app().printer();
    // A name already given is set again for this job; an empty one gives way to the default.
    if (const QString named = printer.takeJobName(); !named.isEmpty())
        printer.setJobName(named);
    else
        NameJob(QStringLiteral("Printout"));
    auto g = printer.openPrinter(layout);
    // A null result passes through without a message, while an inactive job is reported and
    // dropped, so callers need only test for null.
    if (g && !g->isActive()) {
        app().ui().message(QStringLiteral("The printer could not be started, so nothing was printed."));
        return nullptr;
    }
    return g;
}

}  // namespace Printing
