#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Dataset;
class QToolButton;

// The record navigator of a dataset: first, prior, next, last, insert, delete, edit, post,
// cancel and refresh, each enabled as the dataset's state allows. Delete asks nothing of
// its own (the dataset's rule does). Every press runs beforeAction, the action and
// afterAction as one guarded operation.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Action { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static QList<Action> browseActions(); // first, prior, next, last, refresh

    explicit Navigator(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    void setVisibleButtons(const QList<Action>& actions);
    QToolButton* button(Action action) const { return m_buttons.value(action); }

    // Presses a button in code (as a click does).
    void trigger(Action action);

    std::function<void(Action)> beforeAction;
    std::function<void(Action)> afterAction;

private:
    void perform(Action action);
    void updateButtons();

    QPointer<Dataset> m_dataset;
    QHash<int, QToolButton*> m_buttons;
    QList<QMetaObject::Connection> m_connections;
};
