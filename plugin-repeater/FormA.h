#pragma once

#include <QDialog>
#include <QTimer>
#include <array>

#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"
#include "plugin-repeater/pages/AudioPage.h"
#include "plugin-repeater/pages/DiagnosticsPage.h"
#include "plugin-repeater/pages/PairPage.h"
#include "plugin-repeater/pages/RecordPage.h"
#include "plugin-repeater/pages/RepeaterPage.h"
#include "plugin-repeater/pages/TestPage.h"

class Mp3Player;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class SoundOptions;
class TFormAvancIP;
class TFormConfigTexto;

// The window of a line pair: lines 1 and 2, and (TFormB, TFormC) lines 3-4
// and 5-6, whose earlier design the pair's traits switch on. It stays
// hidden: made at start-up, it starts capture on its own two seconds later;
// the tray menu shows it modally on its audio page. Closing it only hides
// it. Everything it decides is in its LinePair; the window copies controls
// in and out. Each page builds its own controls; the window joins them
// (the left buttons, the page control and the buttons under it) and keeps
// every control reachable by its name.
class TFormA : public QDialog,
               public AudioControls,
               public RecordControls,
               public DiagnosticsControls,
               public RepeaterControls,
               public TestControls,
               private PairPageHost {
  Q_OBJECT
 public:
  TFormA(LinePair* pair, SoundOptions* options, QWidget* parent = nullptr, const PairTraits& traits = pairTraits(0));
  ~TFormA() override;

  LinePair* pair() const { return m_pair; }
  const PairTraits& traits() const { return *m_traits; }

  // The creation steps: tabs, lists, settings and the first run.
  void FormCreate(const QString& programFolder);
  // The tray menu's entry: centred, audio page, modal.
  void showFromTray();
  void centre();
  // Centred in `area` (a screen's free part), never past its top or left.
  void centreIn(const QRect& area);
  void SetaControles();
  // The busy-port case of the exception handler: the line's sending is
  // switched off and the network page shows the port box.
  void showBusyPort(int line);
  // The window's position for the settings at program end.
  QPoint position() const { return m_lastPosition; }

  QTimer TimerFecha;
  QTimer TimerLed;
  QTimer TimerRearma;

 signals:
  // The window went back into hiding.
  void hiddenAgain();
  void helpRequested(const QString& topic);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  QFrame* leftButton(const QString& name, const QString& labelName, const QString& caption, const QString& shape);

  bool loading() const override { return m_loading; }
  void refresh() override;
  // The pages in the order of the tabs.
  std::array<PairPage*, 5> pages() const;
  void controlsFromSettings();
  void settingsFromControls() override;
  void showPage(int index);
  void setChanged() override;
  // The audio page came into view: nothing to apply yet.
  void audioPageShown();
  void reportStart(LinePair::StartResult result);

  void BnStartClick();
  void btApply1Click();
  void btOK1Click();
  void btRemoverClick();
  void TimerFechaTimer();
  void TimerLedTimer();
  void TimerRearmaTimer();
  void lbHelpClick();
  void formHidden();
  void refreshNetwork();
  // A line's caller and status boxes from its LineStatus.
  void showLineStatus(int line);
  void btIPAvancClick(int line);
  void btGeraTextoClick();

  // The recording controls of both designs, and the earlier design's own.
  void wireRecording();
  void buildEarlierDesign();
  void earlierControlsFromSettings();
  void earlierSettingsFromControls();
  void refreshRecording();
  void CheckAutoRecClick();
  QList<QWidget*> pauseAndStop() const;
  void btRecTestClick(int line);
  void bsStopTestRecClick(int line);
  // The test files: the list, the player and "Excluir".
  void buildTestFilePlayer(QWidget* parent);
  void refreshTestFilePlayer();
  void CBFileTestOutChange();
  void Button3Click();

  const PairTraits* m_traits;
  LinePair* m_pair;
  SoundOptions* m_options;
  bool m_loading = false;
  QPoint m_lastPosition;
  TFormAvancIP* m_formAvancIP = nullptr;
  TFormConfigTexto* m_formConfigTexto = nullptr;
  Mp3Player* m_testFilePlayer = nullptr;
  AudioPage* m_audioPage = nullptr;
  RecordPage* m_recordPage = nullptr;
  DiagnosticsPage* m_diagnosticsPage = nullptr;
  RepeaterPage* m_repeaterPage = nullptr;
  TestPage* m_testPage = nullptr;

 public:
  // Controls other windows and the tests reach by name.
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabAudio = nullptr, *TabRecord = nullptr, *TabSuporte = nullptr, *TabREPEATER = nullptr,
          *TabSheet1 = nullptr;
  QPushButton *btCancelConfg = nullptr, *BnStart = nullptr, *BnStop = nullptr, *btApply1 = nullptr, *btOK1 = nullptr,
              *btBoard = nullptr;
  QLabel* Image1 = nullptr;
  QFrame* RecPanel = nullptr;
  QPlainTextEdit *Memo3 = nullptr, *Memo4 = nullptr;

  // A line's controls on every page.
  struct LineControls : LineBoxControls,
                        LineDiagnosticsControls,
                        LineRecordControls,
                        LineNetworkControls,
                        LineTestControls {};
  LineControls line[2];

  // The destination list and the caller text file names, made on first use.
  TFormAvancIP* formAvancIP();
  TFormConfigTexto* formConfigTexto();

  struct RecordingDiagnostics {
    QPushButton *StartL = nullptr, *StopL = nullptr, *PauseL = nullptr;
    QLabel *lbInfFinal = nullptr, *lbStopModo = nullptr, *lbNomeFile = nullptr;
  };
  RecordingDiagnostics recordingDiagnostics[2];
  // Windows of lines 3-6 only.
  QGroupBox* CBChannel = nullptr;
  QRadioButton *CBChannel1 = nullptr, *CBChannel2 = nullptr;
  struct EarlierLine {
    QCheckBox *CHKSpectrum = nullptr, *chkEuropa = nullptr, *CheckAmp = nullptr;
    QSlider* TrackBarAmp = nullptr;
    QLabel* lbPercent = nullptr;
    QPushButton *btRecTest = nullptr, *bsStopTestRec = nullptr;
    QLineEdit* edStopHook = nullptr;
    QSpinBox* SpinOffHook = nullptr;
    QGroupBox* group = nullptr;
  };
  EarlierLine earlier[2];
  QComboBox* CBFileTestOut = nullptr;
  QPushButton* Button3 = nullptr;
  QLabel* Label35 = nullptr;
  // The player of the chosen test file, with its play, pause and stop buttons.
  QWidget* MediaPlayer2 = nullptr;
  QPushButton *MediaPlay = nullptr, *MediaPause = nullptr, *MediaStop = nullptr;
  Mp3Player* testFilePlayer() const { return m_testFilePlayer; }

 private:
  QFrame *PanelAudio = nullptr, *PanelTCP = nullptr, *PanelRecord = nullptr, *PanelHelp = nullptr;
};
