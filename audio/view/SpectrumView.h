#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/Spectrum.h"
#include "audio/WaveExCtrl.h"

// The spectrum view of one line: draws the spectrum (or the wave) of one
// channel of a line-pair capture and reports the level of every buffer.
class SpectrumView : public QWidget, public AudioConsumer {
  Q_OBJECT
 public:
  // 1: spectrum bars; 2: the wave itself.
  enum GraphDisplay { DisplaySpectrum = 1, DisplayWave = 2 };

  explicit SpectrumView(QWidget* parent = nullptr);
  ~SpectrumView() override;

  void setAudioSource(WaveExCtrl* capture);
  WaveExCtrl* audioSource() const { return m_capture; }
  // 0 left, 1 right.
  void setChannel(int channel) { m_channel = channel; }
  int Channel() const { return m_channel; }
  void setLinesColor(const QColor& color);
  QColor LinesColor() const { return m_color; }
  void setGraphDisplayOption(int option);
  int GraphDisplayOption() const { return m_display; }
  void ClearDisplay();

  // What is drawn now (for the window's checks).
  const std::vector<float>& shownSpectrum() const { return m_spectrum; }
  const std::vector<float>& shownWave() const { return m_wave; }

  void captureStarting(const AudioFormat& format) override;
  void captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64 position) override;

 signals:
  // The level of the latest buffer in dB (0 and below).
  void OnPeak(float Value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<WaveExCtrl> m_capture;
  std::atomic<int> m_channel{1};
  QColor m_color = QColor(0xFF, 0xFF, 0x00);
  int m_display = DisplaySpectrum;
  std::vector<float> m_spectrum;  // dB per bin
  std::vector<float> m_wave;      // -1 .. 1
  std::mutex m_lock;              // the analyser, on the capture thread
  SpectrumAnalyzer m_analyzer;
  std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};
