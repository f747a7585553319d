#include "AnswerLabels.h"

#include <QHash>

QStringList answerLabels(const QList<int>& numbers) {
    QHash<int, int> uses;
    for (const int number : numbers)
        ++uses[number];
    QHash<int, int> seen;
    QStringList labels;
    labels.reserve(numbers.size());
    for (const int number : numbers) {
        QString label = QString::number(number);
        if (uses.value(number) > 1) {
            const int n = seen[number]++;
            // a..z, then aa, ab, ...: more than 26 answers with one number is only a guard
            label += n < 26 ? QString(QChar(u'a' + n))
                            : QString(QChar(u'a' + n / 26 - 1)) + QChar(u'a' + n % 26);
        }
        labels << label;
    }
    return labels;
}
