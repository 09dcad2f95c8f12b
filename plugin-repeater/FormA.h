#pragma once

#include <QDialog>
#include <QTimer>

#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/PairTraits.h"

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
class SpectrumView;
class TEditAlinh;
class TFormAvancIP;
class TFormConfigTexto;

// The window of a line pair: lines 1 and 2, and (TFormB, TFormC) lines 3-4
// and 5-6, whose earlier design the pair's traits switch on. It stays
// hidden: made at start-up, it starts capture on its own two seconds later;
// the tray menu shows it modally on its audio page. Closing it only hides
// it. Everything it decides is in its LinePair; the window copies controls
// in and out.
class TFormA : public QDialog {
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
  QWidget* buildAudioPage();
  QWidget* buildLineBox(int line);
  QWidget* buildRecordPage();
  QWidget* buildSupportPage();
  QWidget* buildNetworkPage();
  QWidget* buildTestPage();
  QFrame* leftButton(const QString& name, const QString& labelName, const QString& caption, const QString& shape);

  void refresh();
  void controlsFromSettings();
  void settingsFromControls();
  void showPage(int index);
  void setChanged();
  // The audio page came into view: nothing to apply yet.
  void audioPageShown();
  void applyAdapterVisibility();
  void reportStart(LinePair::StartResult result);

  void BnStartClick();
  void CbDevicesChange(int index);
  void CBTipoAdpChange(int index);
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
  void Button4Click();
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

 public:
  // Controls other windows and the tests reach by name.
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabAudio = nullptr, *TabRecord = nullptr, *TabSuporte = nullptr, *TabREPEATER = nullptr,
          *TabSheet1 = nullptr;
  QPushButton *btCancelConfg = nullptr, *BnStart = nullptr, *BnStop = nullptr, *btApply1 = nullptr, *btOK1 = nullptr,
              *btBoard = nullptr, *btRemover = nullptr;
  QLabel* Image1 = nullptr;
  QComboBox *CbDevices = nullptr, *CBList = nullptr, *CBTipoAdp = nullptr;
  QLabel *lbCBList = nullptr, *lbID = nullptr, *lbVol = nullptr, *lbRearma = nullptr, *lbTitDetector = nullptr;
  QLabel *lbInfQTDLinha1 = nullptr, *lbInfQTDLinha2 = nullptr, *lbInfQTDLinha3 = nullptr;
  QCheckBox *CheckAutoConfig = nullptr, *chkAutoVol = nullptr;
  QFrame *PanelCODEC = nullptr, *PanelCODECDETECTADO = nullptr, *PanelPlacaJaEmUso = nullptr, *PanelLinha2 = nullptr,
         *PanelBlank = nullptr, *RecPanel = nullptr;
  QSlider* Track1 = nullptr;
  QLineEdit *edDBMestre = nullptr, *EditDDDLocal = nullptr;
  QSpinBox* CBbuffer = nullptr;
  QCheckBox *CheckOffHook = nullptr, *chkFlash1 = nullptr;
  QSpinBox* SpinFlash = nullptr;
  QWidget* FlashPanel = nullptr;
  QGroupBox *GBDiaginL1 = nullptr, *GBDiaginL2 = nullptr;
  QPlainTextEdit *Memo3 = nullptr, *Memo4 = nullptr;

  struct LineControls {
    QLineEdit* edNomeCanal = nullptr;
    QLabel* lbNomeCanal = nullptr;
    SpectrumView* WaveView = nullptr;
    QLineEdit *EdSeq = nullptr, *EdFskFone = nullptr, *EdFskNome = nullptr, *EdfskData = nullptr, *edSTATUS = nullptr;
    TEditAlinh* edRing = nullptr;
    QLineEdit *EditFreqA = nullptr, *EditFreqB = nullptr, *edDB = nullptr, *EditOffHook = nullptr;
    QLabel* lbStatusCH = nullptr;
    QLabel* lbLimiteRing = nullptr;
    QSpinBox* SpinLimiteRing = nullptr;
    QPushButton* btClearResult = nullptr;
    QCheckBox* chkTipoL = nullptr;
    QLabel* lbTom = nullptr;
    // Diagnostics page: the quiet threshold ("dB Mín") and the level margin
    // ("dB Máx"), rings, voice and silent peaks, the voice start's ticks.
    QLabel *lbMin = nullptr, *lbMax = nullptr, *lbRingCount = nullptr, *lbVoicePeaks = nullptr,
           *lbSilentPeaks = nullptr, *lbVoiceTicks = nullptr;
    // Network page.
    QCheckBox *ChBoxTCP = nullptr, *chkSameIP = nullptr, *chkPermiteReceive = nullptr;
    TEditAlinh *edPortLocal = nullptr, *edPortReceive = nullptr;
    QLineEdit *EditIPLocal = nullptr, *edIPRemote = nullptr, *edPing = nullptr, *EditReceived = nullptr;
    QPushButton *btPing = nullptr, *btIPAvanc = nullptr;
    QLabel* PanelGerenciador = nullptr;
    QComboBox* cbBitRat = nullptr;
    QLineEdit* EditManual = nullptr;  // Edit5 / Edit6
  };
  LineControls line[2];

  QCheckBox *CheckAutoRec = nullptr, *CheckOffRing = nullptr, *CheckOffTom = nullptr, *CheckOffDial = nullptr;
  QSpinBox *SpinPause = nullptr, *SpinStop = nullptr, *SpinMin = nullptr;
  QLabel *lbPause = nullptr, *lbPauseSgs = nullptr, *lbStop = nullptr, *lbStopSgs = nullptr;
  QLineEdit* EditPasta = nullptr;
  QPushButton* btGeraTexto = nullptr;
  // Caller identification test: "Tipo", "DDD", "Fone", "Linha" and "Testar".
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
  QPushButton* Button4 = nullptr;
  // The destination list and the caller text file names, made on first use.
  TFormAvancIP* formAvancIP();
  TFormConfigTexto* formConfigTexto();
  QCheckBox *chkSendDTMF = nullptr, *chkSendFormatado = nullptr, *chkNumeroDiscado = nullptr, *chkIndexPhone = nullptr,
            *chkRing = nullptr, *chkNameFile = nullptr, *CheckTexto = nullptr;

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
