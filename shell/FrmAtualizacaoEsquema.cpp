/*
 * Runs the schema update of a database file on a worker thread while a modal dialog shows the
 * current step and how far it has gone. The worker opens its own SQLite connection and calls
 * atualizaEsquema with two callbacks. Each callback queues a call to mostraPasso or
 * mostraAndamento onto the dialog's thread, so the worker never touches a widget. executa runs a
 * local event loop until the thread finishes, then marks the dialog finished so it may close,
 * fills the bar and returns the failures it collected.
 */
#include "shell/FrmAtualizacaoEsquema.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/Dados.h"
#include "core/Schema.h"
#include "platform/WindowNames.h"

namespace {
// Bar units per step: with 4 steps the range is 0..4000.
constexpr int kPorPasso = 1000;
}  // namespace

FrmAtualizacaoEsquema::FrmAtualizacaoEsquema(QWidget* parent) : QDialog(parent) {
  setObjectName(WindowName::frmAtualizacaoEsquema);
  setWindowTitle(QStringLiteral("Frumento"));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowModality(Qt::ApplicationModal);
  auto* aviso = new QLabel(QStringLiteral("Atualizando o banco de dados. Aguarde..."), this);
  aviso->setObjectName(QStringLiteral("lblAviso"));
  lblPasso = new QLabel(this);
  lblPasso->setObjectName(QStringLiteral("lblPasso"));
  pbrPassos = new QProgressBar(this);
  pbrPassos->setObjectName(QStringLiteral("pbrPassos"));
  pbrPassos->setRange(0, 1);
  pbrPassos->setValue(0);
  auto* v = new QVBoxLayout(this);
  v->addWidget(aviso);
  v->addWidget(lblPasso);
  v->addWidget(pbrPassos);
  setMinimumWidth(420);
}

void FrmAtualizacaoEsquema::mostraPasso(int passo, int total, const QString& nome) {
  m_passo = passo;
  lblPasso->setText(nome);
  pbrPassos->setRange(0, total * kPorPasso);
  // Example: step 3 of 4 gives range 0..4000 and value 2000, so the two earlier steps show as
  // done.
  pbrPassos->setValue((passo - 1) * kPorPasso);
}

void FrmAtualizacaoEsquema::mostraAndamento(int milesimos) {
  // Example: step 3 at 500 thousandths gives 2000 + 500 = 2500; the clamp keeps an out-of-range
  // report inside its own step.
  pbrPassos->setValue((m_passo - 1) * kPorPasso + std::clamp(milesimos, 0, kPorPasso));
}

void FrmAtualizacaoEsquema::reject() {
  // Esc does not stop a step half-way; the steps end by themselves.
  if (m_terminou) QDialog::reject();
}

void FrmAtualizacaoEsquema::closeEvent(QCloseEvent* e) {
  // The window stays up until executa sets m_terminou.
  if (!m_terminou) e->ignore();
}

FrmAtualizacaoEsquema::Resultado FrmAtualizacaoEsquema::executa(QWidget* parent, const QString& arquivo) {
  FrmAtualizacaoEsquema janela(parent);
  Resultado r;
  // The connection is the thread's own: SQLite connections stay on the
  // thread that opened them.
  std::unique_ptr<QThread> passos(QThread::create([&janela, &r, arquivo] {
    const QString conexao = QStringLiteral("atualizacaoEsquema");
    try {
      openSqlite(conexao, arquivo);
      atualizaEsquema(
          conexao,
          [&janela](int passo, int total, const QString& nome) {
            // Queued: the call runs later on janela's thread.
            QMetaObject::invokeMethod(
                &janela, [&janela, passo, total, nome] { janela.mostraPasso(passo, total, nome); },
                Qt::QueuedConnection);
          },
          &r.nomes,
          // A step of a large database takes many seconds: the bar moves within it.
          [&janela](int milesimos) {
            QMetaObject::invokeMethod(
                &janela, [&janela, milesimos] { janela.mostraAndamento(milesimos); }, Qt::QueuedConnection);
          });
    } catch (const AppError& e) {
      // Only a failure thrown out of the steps lands here; r.nomes is filled by atualizaEsquema
      // through its pointer.
      r.passos = e;
    }
    // Closed and removed on this same thread, also after a failure, since the connection belongs
    // to it.
    QSqlDatabase::database(conexao, false).close();
    QSqlDatabase::removeDatabase(conexao);
  }));
  QEventLoop espera;
  // Connected before start, so a thread that finishes at once still quits the loop.
  connect(passos.get(), &QThread::finished, &espera, &QEventLoop::quit);
  passos->start();
  janela.show();
  // Keeps the dialog painting and running the queued updates until finished quits the loop.
  espera.exec();
  // The thread has fully returned before unique_ptr deletes the QThread.
  passos->wait();
  janela.m_terminou = true;
  // The bar ends full whatever the last report was.
  janela.pbrPassos->setValue(janela.pbrPassos->maximum());
  return r;
}
