#pragma once

#include <QString>
#include <functional>

#include "core/CopiaBanco.h"

class QWidget;

// Runs `trabalho` (a copy of the database, a restore, a check of a large
// file) on a thread of its own under a modal window named `nome` that shows
// `texto` and a bar the work moves through its Andamento; the program keeps
// painting meanwhile, and nothing typed or clicked reaches it. Returns once
// the work is done and its window gone; rethrows what the work threw. With
// semAndamento (work that cannot tell how far it is) the bar only says it
// is busy. The work must open connections of its own.
void copiaComJanela(const QString& nome, const QString& texto,
                    const std::function<void(const CopiaBanco::Andamento&)>& trabalho, bool semAndamento = false);
