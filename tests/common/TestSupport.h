#pragma once

#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QtTest>

#include "tests/common/TestBase.h"
#include "tests/common/TestProgram.h"
