/*
 * Implements the date picker that can hold no date: one fixed sentinel date is both the minimum
 * and the "no date" value, and Qt shows the special value text whenever the date equals the
 * minimum.
 */
#include "DateField.h"

#include "common/DateText.h"

#include <QKeyEvent>

namespace {

// Sentinel for no date; being the minimum, nothing earlier can be picked.
const QDate kNoDate(1752, 9, 14);

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(kShortDateFormat);
    setMinimumDate(kNoDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kNoDate);
    // Room for a whole date and the calendar button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 34);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) {
        if (!m_programmatic)
            emit dateEdited(nullableDate());
    });
}

QDate DateField::nullableDate() const {
    return date() == kNoDate ? QDate() : date();
}

void DateField::setNullableDate(const QDate& date) {
    m_programmatic = true;
    setDate(date.isValid() ? date : kNoDate);
    m_programmatic = false;
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && !isReadOnly()) {
        // Not flagged as programmatic, so Delete emits dateEdited with an invalid date.
        setDate(kNoDate);
        return;
    }
    QDateEdit::keyPressEvent(event);
}
