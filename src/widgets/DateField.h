#pragma once

#include <QDateEdit>

// A date picker that can also hold no date: it then shows an empty box. The Delete key
// empties it.
class DateField : public QDateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    QDate nullableDate() const; // invalid when empty
    void setNullableDate(const QDate& date);

signals:
    // The operator changed the date (not emitted by setNullableDate).
    void dateEdited(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_programmatic = false;
};
