#include "FakePrompter.h"

int FakePrompter::count(Kind kind) const {
    int n = 0;
    for (const Call& c : m_calls)
        n += c.kind == kind;
    return n;
}

bool FakePrompter::asked(Kind kind, const QString& text) const {
    for (const Call& c : m_calls) {
        if (c.kind == kind && c.text == text)
            return true;
    }
    return false;
}

void FakePrompter::warning(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Warning, caption, text};
}

void FakePrompter::information(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Information, caption, text};
}

void FakePrompter::error(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Error, caption, text};
}

bool FakePrompter::question(const QString& caption, const QString& text) {
    m_calls << Call{Kind::Question, caption, text};
    return !m_answers.isEmpty() && m_answers.takeFirst().toBool();
}

void FakePrompter::message(const QString& text) {
    m_calls << Call{Kind::Message, {}, text};
}

std::optional<QString> FakePrompter::nextText() {
    if (m_answers.isEmpty())
        return std::nullopt;
    const QVariant answer = m_answers.takeFirst();
    return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

std::optional<QString> FakePrompter::openFile(const QString& caption, const QString& folder,
                                              const QString& filter) {
    m_calls << Call{Kind::OpenFile, caption, folder};
    lastProposal = folder;
    lastFilter = filter;
    return nextText();
}

std::optional<QString> FakePrompter::saveFile(const QString& caption, const QString& proposedPath,
                                              const QString& filter) {
    m_calls << Call{Kind::SaveFile, caption, proposedPath};
    lastProposal = proposedPath;
    lastFilter = filter;
    return nextText();
}

std::optional<QString> FakePrompter::chooseFolder(const QString& caption, const QString& folder) {
    m_calls << Call{Kind::ChooseFolder, caption, folder};
    lastProposal = folder;
    return nextText();
}

std::optional<QString> FakePrompter::inputText(const QString& caption, const QString& prompt,
                                               const QString& proposed) {
    m_calls << Call{Kind::InputText, caption, prompt};
    lastProposal = proposed;
    return nextText();
}

std::optional<QString> FakePrompter::chooseFromMenu(QWidget*, const QStringList& entries,
                                                    int pointSize) {
    m_calls << Call{Kind::Menu, {}, entries.join(u'\n')};
    lastMenuEntries = entries;
    lastMenuPointSize = pointSize;
    return nextText();
}
