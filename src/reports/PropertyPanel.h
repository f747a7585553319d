#pragma once

#include "DesignerScene.h"
#include "reportengine/ReportTemplate.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;

// The designer's property editors for what is selected: the report (paper, orientation,
// margins), a band or an object. Each edit is handed over as a change of the template when
// its editor is done (or at once by commitPending); a refused value (a bad expression or
// mask, an empty required value) is shown under the editors and not applied.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    using Change =
        std::function<void(const QString& what, std::function<void(ReportTemplate&)> apply)>;

    PropertyPanel(Change change, QStringList datasets, QWidget* parent = nullptr);

    void showSelection(const ReportTemplate& report, const DesignerSelection& selection);
    // Hands over at once what the editor with the focus holds: Save, Preview and Close take
    // no focus, so an editor still being typed in has not handed over its value yet.
    void commitPending();
    // The refusal shown, empty when none.
    QString refusal() const;

private:
    void clear();
    void showReport(const ReportTemplate& report);
    void showBand(const ReportBand& band, int index);
    void showObject(const ReportObject& object, int band, int index);
    void showTextStyle(const ReportObject& object, int band, int index);
    void showFrame(const ReportObject& object, int band, int index);

    // Editors that commit their value when edited.
    template <typename Spin, typename Value>
    void addSpin(const QString& label, Value value, Value min, Value max,
                 std::function<void(ReportTemplate&, Value)> set);
    void addNumber(const QString& label, double value, double min, double max,
                   std::function<void(ReportTemplate&, double)> set);
    void addInteger(const QString& label, int value, int min, int max,
                    std::function<void(ReportTemplate&, int)> set);
    void addFlag(const QString& label, bool value, std::function<void(ReportTemplate&, bool)> set);
    void addText(const QString& label, const QString& value,
                 std::function<void(ReportTemplate&, const QString&)> set,
                 std::function<QString(const QString&)> refusal = {});
    void addMultiLine(const QString& label, const QString& value,
                      std::function<void(ReportTemplate&, const QString&)> set);
    void addChoice(const QString& label, const QStringList& choices, int current,
                   std::function<void(ReportTemplate&, int)> set);
    void addFont(const QString& label, const QString& family,
                 std::function<void(ReportTemplate&, const QString&)> set);
    void addColor(const QString& label, const QColor& value, bool optional,
                  std::function<void(ReportTemplate&, const QColor&)> set);
    // now: at once, for commitPending; otherwise after the editor's signal has returned.
    void commit(const QString& what, std::function<void(ReportTemplate&)> apply, bool now);
    // Calls take(false) when the editor is done, and take(true) from commitPending.
    void whenDone(QWidget* editor, std::function<void(bool now)> take);

    Change m_change;
    QHash<QWidget*, std::function<void()>> m_pending;
    QStringList m_datasets;
    QFormLayout* m_form;
    QLabel* m_title;
    QLabel* m_refusal;
};
