#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Dataset;
class DateField;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Binds an editor to a field of a dataset's current row: the editor shows the field and
// follows every move and change; typing puts the dataset into editing and writes the
// field (an emptied text editor writes NULL). With no row shown typing changes nothing,
// unless the link may create the dataset's first row. Focus colours are installed too, and
// a click on the editor reports the field (the report field reference of the status bar).
class FieldLink : public QObject {
    Q_OBJECT
public:
    enum Option { NoOption = 0, ReadOnly = 1, UpperCase = 2, Masked = 4, CreatesFirstRow = 8 };

    static FieldLink* bind(QLineEdit* editor, Dataset& dataset, const QString& field,
                           int options = NoOption);
    static FieldLink* bind(QPlainTextEdit* editor, Dataset& dataset, const QString& field,
                           int options = NoOption);
    static FieldLink* bind(DateField* editor, Dataset& dataset, const QString& field,
                           int options = NoOption);

    // Told of every click on a bound editor (dataset name, empty when the dataset is gone;
    // field name).
    static void setClickHandler(std::function<void(const QString&, const QString&)> handler);

    const QString& field() const { return m_field; }
    // Shows the current value again.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldLink(QWidget* editor, Dataset& dataset, QString field, int options);
    void write(const QVariant& value);
    void watchDataset();

    QWidget* m_editor;
    QPointer<Dataset> m_dataset; // editors may outlive the dataset at the end of the run
    QString m_field;
    int m_options;
    bool m_showing = false;
    bool m_writing = false;
    std::function<void(const QVariant&)> m_show;
};
