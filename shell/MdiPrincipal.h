#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include "platform/WindowNames.h"
#include "shell/ExitSequence.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class MainWindowTray;
class QPushButton;
class TonaviBoxX;

// The main frame window: menus, image menu bar, status bar, and the hand-off
// of each caller's number to the order window. It stays loaded for the whole
// run; a request to close it hides it.
class MdiPrincipal : public QMainWindow {
  Q_OBJECT
 public:
  MdiPrincipal();
  ~MdiPrincipal() override;

  // The caller-ID control's caller-number event.
  void tonaviBoxX1_OnCallerNumber(const QString& numero);
  // Alt+J: the plug-in's settings window; caller ID that is on in the
  // settings and not running is started first.
  void Command1_Click();

  // Panel i (1 to 12) of the status bar stbPrincipal.
  QLabel* painel(int i) const;
  // The background picture shown in the client area, empty when none.
  QString imagemFundo() const;

  // Menu and picture handlers that are more than opening a window.
  void mnuRel_Click();
  void mnuAlertaAniversariante_Click();
  void mnuUti_Blo_Click();
  void mnuUti_Cal_Click();
  // Switch user: until the next login nothing answers with the last user's
  // rights.
  void mnuUsu_Tro_Click();
  // A login succeeded: the window may be shown again.
  void abreSessao();
  bool sessaoFechada() const { return m_sessaoFechada; }
  void mnuAju_Aju_Click();
  void img_Menu_Usuario_Over_Click();
  // "&Encerrar Sistema" and the picture button "Sair".
  void mnuSai_Enc_Click();
  void mnuProcuraAtualizacao_Click();

  // The exit sequence and the notification-area icon of this window.
  ExitSequence& saida() { return m_saida; }
  MainWindowTray* bandeja() const { return m_bandeja; }
  bool Activated() const;

  QStatusBar* stbPrincipal = nullptr;
  QMdiArea* mdiArea = nullptr;
  QWidget* Picture1 = nullptr;  // the strip of the image menu bar
  QWidget* Picture2 = nullptr;  // the hidden strip for the caller-ID control
  TonaviBoxX* tonaviBoxX1 = nullptr;
  QPushButton* Command1 = nullptr;  // "&J": the plug-in's settings
  QMenu* mnuRel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void setVisible(bool visible) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Entrada;
  struct BotaoImagem {
    QLabel* normal;
    QLabel* realce;
    WindowName janela;
  };

  void MDIForm_Load();
  // The caller-ID control's start sequence.
  void iniciaIdentificacao();
  void criaMenus();
  void criaBarraImagens();
  void criaBarraStatus();
  QAction* adiciona(QMenu* menu, const Entrada& e);
  void executa(const Entrada& e);
  void abreJanela(WindowName nome, bool modal);
  // Items open only when their window exists in this build (and, for the
  // reports, when the user may see them).
  void atualizaDisponibilidade();
  void botoesEmRepouso(const BotaoImagem* exceto = nullptr);
  void atualizaHoraETeclas();

  QList<BotaoImagem> m_botoes;
  QList<QPair<QAction*, WindowName>> m_acoesJanela;  // action, window name
  QList<QAction*> m_acoesRelatorio;
  QList<QLabel*> m_paineis;
  QTimer* m_relogio = nullptr;
  bool m_relatoriosPermitidos = false;
  bool m_sessaoFechada = false;
  ExitSequence m_saida;
  MainWindowTray* m_bandeja = nullptr;
};

MdiPrincipal* MDIPrincipal();
