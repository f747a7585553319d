#pragma once

#include <QList>
#include <QStringList>

// The labels under which the charts show a poll's answers: the answer's number, which stays
// short however long its text is. A number that several answers share (nothing in the
// database forbids it) gets a letter for each of them, in order ("2a", "2b"), so that every
// answer keeps a label, and a bar, of its own.
QStringList answerLabels(const QList<int>& numbers);
