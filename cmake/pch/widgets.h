// Headers that nearly every file of a library with windows includes, compiled once per
// library.
#pragma once

#include "core.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
