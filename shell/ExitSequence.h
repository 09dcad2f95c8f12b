#pragma once

#include <QString>
#include <functional>

// How the program ends. The exit menu item and the picture button "Sair"
// ask first; a log-out or shutdown ends without asking. On the computer
// that holds the database the database is first copied to the backup
// folder, the caller-ID plug-in is stopped and the online copy runs.
class ExitSequence {
 public:
  struct Steps {
    std::function<void()> closePlugIn;  // the caller-ID control's ClosePlugIn
    std::function<void()> onlineCopy;   // none given: frmSincroniza, modally
    std::function<void()> endProgram;   // none given: the event loop ends at once
  };

  explicit ExitSequence(Steps steps = {});
  ~ExitSequence();
  ExitSequence(const ExitSequence&) = delete;
  ExitSequence& operator=(const ExitSequence&) = delete;

  // The sequence of the main window while it is loaded, else null: what a
  // request to end from outside (a signal) runs.
  static ExitSequence* atual();

  // An end asked from outside the program's own menus (a signal, the
  // window manager closing the splash): the exit sequence of the main
  // window when it is loaded, else the program just ends.
  static void encerraDeFora(bool desatendido);

  // "&Encerrar Sistema" and "Sair": only a Yes to "Deseja encerrar o
  // sistema?" leaves. True when the program is ending.
  bool encerraSistema();
  // Leaves without the question. Runs once; a later call does nothing, but
  // one with desatendido while the exit runs turns it unattended.
  // desatendido: nobody is there (a signal, a log-out): no box waits for an
  // answer, and the program ends within kLimiteDesatendidoMs whatever a
  // step is waiting for.
  void encerra(bool desatendido = false);
  bool encerrado() const { return m_encerrado; }
  bool desatendido() const { return m_desatendido; }
  static constexpr int kLimiteDesatendidoMs = 20000;
  // The exit code of a process ended at that limit (as timeout(1) gives).
  static constexpr int kCodigoLimite = 124;
  // Starts counting kLimiteDesatendidoMs, after which the process ends with
  // kCodigoLimite, written on its error output, whatever the screen's
  // thread is doing. Any thread; the first call counts until the exit it
  // belongs to ends.
  static void armaLimiteDesatendido();

  void setSteps(Steps steps) { m_steps = std::move(steps); }

  // The folder of the copy made at exit.
  static QString pastaBackup();
  // Copies the database of the program's "DB" folder to pastaBackup(),
  // creating the folder when missing, and returns the copy's path.
  // Throws AppError. `andamento` hears the bytes copied and the file's size.
  static QString copiaSaida(const std::function<void(qint64 copiados, qint64 total)>& andamento = {});
  // copiaSaida on a thread of its own under the window "frmCopiaSaida",
  // which shows its progress; the program keeps painting meanwhile.
  static void copiaSaidaComJanela();
  // Configuration key "15": the online copy runs when it is empty or "S".
  static bool copiaOnlineLigada(const QString& chave15);

 private:
  void ficaDesatendido();

  Steps m_steps;
  bool m_encerrado = false;
  bool m_emCurso = false;
  bool m_desatendido = false;
};
