#include "shell/CopiaComJanela.h"

#include <QProgressDialog>
#include <algorithm>

#include "platform/OffGuiThread.h"

void copiaComJanela(const QString& nome, const QString& texto,
                    const std::function<void(const CopiaBanco::Andamento&)>& trabalho, bool semAndamento) {
  // Seconds on a large database: without a window of its own the program
  // would look hung, with the last box still painted on the screen.
  constexpr int kEscala = 1000;
  QProgressDialog janela(texto, QString(), 0, semAndamento ? 0 : kEscala);
  janela.setObjectName(nome);
  janela.setWindowTitle(QStringLiteral("Frumento"));
  janela.setWindowFlag(Qt::WindowCloseButtonHint, false);
  janela.setWindowModality(Qt::ApplicationModal);
  janela.setCancelButton(nullptr);
  janela.setAutoClose(false);
  janela.setAutoReset(false);
  janela.setMinimumDuration(0);
  janela.setValue(0);
  janela.show();

  // The window hears the thread through queued calls, once per thousandth.
  runOffGuiThread([&janela, &trabalho] {
    int dito = 0;
    trabalho([&](qint64 feitos, qint64 total) {
      const int v = total > 0 ? int(std::min<qint64>(kEscala, feitos * kEscala / total)) : 0;
      if (v <= dito) return;
      dito = v;
      QMetaObject::invokeMethod(
          &janela, [&janela, v] { janela.setValue(v); }, Qt::QueuedConnection);
    });
  });
}
