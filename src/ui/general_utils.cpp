#include "ui/general_utils.h"

#include "app/app.h"

namespace GeneralUtils {

QString AnswerResult;
QString AskReturnValue;

QString AnswerDlg(const QString& message, const QString& caption1, const QString& caption2, const QString& caption3)
{
    // The buttons of the question, the default first: right, middle (cancel), left.
    platform::Question q;
    q.message = message;
    // An empty middle caption keeps its slot when a left one follows, so the left caption stays
    // on the left button and never becomes the cancel button.
    q.buttons << (caption3.isEmpty() ? QStringLiteral("OK") : caption3);
    if (!caption2.isEmpty() || !caption1.isEmpty())
        q.buttons << caption2;
    if (!caption1.isEmpty())
        q.buttons << caption1;
    AnswerResult.clear();
    AnswerResult = app().ui().ask(q);
    // The question's window has closed.
    app().WhichWindow = 0;
    return AnswerResult;
}

QString AskDlg(const QString& label)
{
    const std::optional<QString> typed = app().ui().prompt(QString(), label, QString());
    AskReturnValue = typed.value_or(QString());
    app().WhichWindow = 0;
    return AskReturnValue;
}

QString CR()
{
    return QString(QChar(13));
}

QString TAB()
{
    return QString(QChar(9));
}

QString Entr()
{
    return QString(QChar(3));
}

}  // namespace GeneralUtils
