#pragma once

#include <QWidget>

#include <memory>

class DataModule;

namespace Ui {
class UsersSection;
}

// Section " 7.1 Utenti" of tab 7: the program's users (table UTN), kept by administrators.
class UsersSection : public QWidget {
    Q_OBJECT
public:
    explicit UsersSection(DataModule& dm, QWidget* parent = nullptr);
    ~UsersSection() override;

    void cbRuoloUtenteClick(int index);
    void bMostraTuttiUtentiClick();
    void DBGridUTNTitleClick(const QString& field);

private:
    std::unique_ptr<Ui::UsersSection> ui;
    DataModule& m_dm;
};
