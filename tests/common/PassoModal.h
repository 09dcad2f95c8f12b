#pragma once

// Driving modal windows from a test: a step waits for the window of that
// name to be the one on top, then runs.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class Form;
class QWidget;

// Runs a step on the modal window of that name as soon as it is the one on
// top. Steps for several windows may wait at once; a step that opens the
// next modal window blocks until that one closes. A step whose checks fail
// closes its window, so that the test ends instead of hanging; a window
// that never comes within thirty seconds is reported.
class PassoModal : public QObject {
 public:
  PassoModal(QObject* dono, QString nome, std::function<void(QWidget*)> passo);

 private:
  void tenta();

  QString m_nome;
  std::function<void(QWidget*)> m_passo;
  QElapsedTimer m_relogio;
  QTimer m_timer;
};

// A step on the window of that name, given as its class.
template <class Janela>
void naJanela(QObject* dono, const QString& nome, std::function<void(Janela*)> passo) {
  new PassoModal(dono, nome, [passo](QWidget* w) { passo(static_cast<Janela*>(w)); });
}

// Drops the steps of dono still waiting for their window.
void descartaPassos(QObject* dono);

// Closes a window by its close picture, as the mouse does. The move is sent
// to the picture itself: the offscreen platform would hand a moved cursor
// to whichever window lies under it, maybe one blocked by a modal.
void fechaPelaImagem(Form* f);
