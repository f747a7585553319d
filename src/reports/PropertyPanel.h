#pragma once

#include "DesignerScene.h"
#include "reportengine/ReportTemplate.h"

#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;

// The designer's property editors for what is selected: the report (paper, orientation,
// margins), a band or an object. Each edit is handed over as a change of the template;
// a refused value (a bad expression or mask) is shown under the editors and not applied.
class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    using Change =
        std::function<void(const QString& what, std::function<void(ReportTemplate&)> apply)>;

    PropertyPanel(Change change, QStringList datasets, QWidget* parent = nullptr);

    void showSelection(const ReportTemplate& report, const DesignerSelection& selection);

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
    void commit(const QString& what, std::function<void(ReportTemplate&)> apply);

    Change m_change;
    QStringList m_datasets;
    QFormLayout* m_form;
    QLabel* m_title;
    QLabel* m_refusal;
};
