#pragma once

#include "platform/ui.h"
#include "ui/progress.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The questions a posting meets while it holds the posting lock and its change (an account gone,
// a row the data file refuses). None is asked there, where the station would keep every other
// station waiting for its answer: the run stops at it, is undone and lets go, the question is
// asked, and the run begins again with the answer, which it takes from here. A question is known
// by a key ("history 101").
class PostingQuestions {
public:
    struct Asking {
        QString key;
        platform::Question question;
    };

    // The answer given to the question of key; nothing when it has none yet: the run stops for it.
    std::optional<QString> answerTo(const QString& key, const platform::Question& question)
    {
        if (const auto it = m_answered.constFind(key); it != m_answered.constEnd())
            return *it;
        // The first question the run met is the one asked.
        if (m_asking)
            return std::nullopt;
        m_asking = Asking{key, question};
        ProgressHandle::shared().close();
        return std::nullopt;
    }
    // The same for a question whose "Try Again" begins the run again: asked again each time it
    // fails again, and after ten tries answered giveUp.
    std::optional<QString> retried(const QString& key, const platform::Question& question, const QString& giveUp)
    {
        const std::optional<QString> answer = answerTo(key, question);
        if (!answer || *answer != QLatin1String("Try Again"))
            return answer;
        if (++m_tries[key] >= 10)
            return giveUp;
        m_answered.remove(key);
        return answerTo(key, question);
    }
    // Runs once() (one run of the posting) until it ends without stopping for a question, and
    // gives what it gave. Each time it stops, again() puts the posting back as it was before its
    // first run (keeping what must stay with its list), the question is asked, and its answer is
    // kept for the next run; an answer that leaves (one of leaving, or none of the question's own:
    // the close box) ends it with left(answer) instead. This object is the posting's own, which
    // again() puts back too: what it knows is kept across.
    template <class Once, class Again, class Left>
    bool run(platform::Ui& ui, const QStringList& leaving, Once once, Again again, Left left)
    {
        for (;;) {
            const bool done = once();
            if (!stopped())
                return done;
            const Asking asking = take();
            const PostingQuestions kept = *this;
            again();
            *this = kept;
            const QString answer = ui.ask(asking.question);
            if (leaving.contains(answer) || !asking.question.buttons.contains(answer)) {
                left(answer);
                return true;
            }
            m_answered.insert(asking.key, answer);
        }
    }
    // True while the run has stopped for a question.
    bool stopped() const { return m_asking.has_value(); }
    // The question the run stopped for, taken; its answer is given with answer().
    Asking take() { return *std::exchange(m_asking, std::nullopt); }
    void answer(const QString& key, const QString& answer) { m_answered.insert(key, answer); }
    bool answered(const QString& key) const { return m_answered.contains(key); }
    QString answerOf(const QString& key) const { return m_answered.value(key); }
    // How often the question of key was tried again.
    int tries(const QString& key) const { return m_tries.value(key); }

private:
    std::optional<Asking> m_asking;
    QHash<QString, QString> m_answered;
    QHash<QString, int> m_tries;
};
