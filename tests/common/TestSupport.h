#pragma once

#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QtTest>

#include "tests/common/TestBase.h"
#include "tests/common/TestProgram.h"

class MdiPrincipal;

// The main frame shown restored and active, with room for the order window
// (larger than the offscreen test screen).
MdiPrincipal* principal();
