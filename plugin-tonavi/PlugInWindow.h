#pragma once

#include <QDialog>
#include <QFrame>
#include <array>

#include "plugin-tonavi/Capture.h"
#include "plugin-tonavi/PlugInCore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

// The spectrum drawing area: one bar per bin and the threshold line.
class SpectrumView : public QFrame {
 public:
  explicit SpectrumView(QWidget* parent);
  void setSpectrum(const std::array<int32_t, kSpectrumBins>& m, double perPixel, int32_t threshold);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::array<int32_t, kSpectrumBins> m_m{};
  double m_f = 1;
  int32_t m_t = 0;
};

// The plug-in's one window: hidden while it captures and relays, shown as the
// settings window when the manager asks.
class PlugInWindow : public QDialog, public CaptureHost, public PlugInView {
  Q_OBJECT
 public:
  PlugInWindow(AudioBackend* backend, TickSource* ticks, QWidget* parent = nullptr);
  ~PlugInWindow() override;

  // Start-up: timer, capture settings and device list, capture on, hidden,
  // announce to the manager listening at managerPath.
  void startUp(const QString& managerPath);
  // The save button's three waits (500 ms each in the program).
  void setSaveDelay(int ms) { m_saveDelay = ms; }
  PlugInCore* core() { return &m_core; }
  CaptureContext* capture() { return &m_ctx; }
  bool saving() const { return m_saving; }

  // CaptureHost
  void showSensitivity(const QString& text) override;
  void showWarningsChecked(bool on) override;
  void fillDevices(const QList<std::pair<QString, int>>& listed, int selectPosition) override;
  void warn(const QString& text, const QString& caption) override;
  void postDigit(char digit, quint32 tick) override;
  void postRedraw() override;
  void postCaptureLost(const QString& why) override;

  // PlugInView
  bool warningsChecked() override;
  void hideWindow() override;
  void showWindow() override;
  void setOnOffCaption(const QString& caption) override;
  void showDigit(const QString& digit) override;
  void setSequenceText(const QString& text) override;
  void insertSequence(const QString& text) override;
  void showBox(const QString& text, int style, const QString& caption) override;
  void endPlugIn() override;

 signals:
  // The program ends with this result once no box is open.
  void finished(int result);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override {}

 private:
  void onOffClicked();
  void saveClicked();
  void okClicked();
  // "&Desativar PlugIn", Alt+F4, or Ok with no manager: the plug-in ends and
  // says so in its exit code.
  void endByOperator();
  void sensitivityAction(int action);
  void redraw();
  void captureLost(const QString& why);
  void reopenLostCapture();
  void stopCapture();
  void startCapture();
  int selectedDeviceId() const;
  void finishWhenIdle();

  AudioBackend* m_backend;
  TickSource* m_ticks;
  CaptureContext m_ctx;
  PlugInCore m_core;

  QPushButton* m_onOff;
  QComboBox* m_devices;
  QLineEdit* m_sensitivity;
  QScrollBar* m_sensitivityBar;
  QLineEdit* m_digit;
  QLineEdit* m_status;
  QLineEdit* m_level;
  SpectrumView* m_spectrum;
  QLineEdit* m_sequence;
  QCheckBox* m_warnings;
  QPushButton* m_save;
  QPushButton* m_ok;
  QPushButton* m_end;

  int m_saveDelay = 500;
  bool m_saving = false;
  // The input stopped while capture was on: it is reopened every tick until
  // sound comes again.
  bool m_lost = false;
  bool m_quiet = false;  // no warning boxes while reopening
  int m_boxDepth = 0;
  bool m_endPending = false;
  bool m_finished = false;
  bool m_endedByOperator = false;
};
