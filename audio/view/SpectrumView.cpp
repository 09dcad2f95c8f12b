/*
 * A widget that, as a consumer of a capture, analyses one channel of each buffer on the capture
 * thread, samples up to 256 points of its wave, and queues both to the window thread, where they
 * replace the shown data and the buffer's level is emitted through OnPeak. paintEvent draws either
 * the spectrum as one bar per column or the wave as a line. The analyser is used under a mutex; a
 * shared alive flag, cleared by the destructor, turns updates still queued into no-ops.
 */
#include "audio/view/SpectrumView.h"

#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int kWavePoints = 256;
constexpr float kFloorDb = -90;
}  // namespace

SpectrumView::SpectrumView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(60, 30);
}

SpectrumView::~SpectrumView() {
  // Detaching first stops new buffers; clearing the flag then voids the ones already queued.
  setAudioSource(nullptr);
  *m_alive = false;
}

void SpectrumView::setAudioSource(WaveExCtrl* capture) {
  if (m_capture == capture) return;
  if (m_capture) m_capture->detach(this);
  m_capture = capture;
  if (m_capture) m_capture->attach(this);
}

void SpectrumView::setLinesColor(const QColor& color) {
  m_color = color;
  update();
}

void SpectrumView::setGraphDisplayOption(int option) {
  if (option != DisplaySpectrum && option != DisplayWave) return;
  m_display = option;
  update();
}

void SpectrumView::ClearDisplay() {
  m_spectrum.clear();
  m_wave.clear();
  update();
}

void SpectrumView::captureStarting(const AudioFormat&) {}

void SpectrumView::captureBuffer(const int16_t* data, int frames, const AudioFormat& format, qint64) {
  // A mono capture always reads channel 0; on stereo a setting outside 0..1 is clamped to the
  // nearest channel.
  const int channel = format.channels > 1 ? std::clamp(m_channel.load(), 0, format.channels - 1) : 0;
  SpectrumFrame frame;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_analyzer.analyze(data + channel, frames, format.channels, format.rate, &frame);
  }
  // Points are evenly spaced frames: with 512 frames, point i reads frame 2i; a buffer of 256
  // frames or fewer keeps every frame.
  std::vector<float> wave(std::min(frames, kWavePoints));
  for (size_t i = 0; i < wave.size(); ++i)
    wave[i] = data[(i * size_t(frames) / wave.size()) * size_t(format.channels) + size_t(channel)] / 32768.0f;
  auto alive = m_alive;
  QMetaObject::invokeMethod(
      this,
      [this, alive, spectrum = std::move(frame.magnitudeDb), wave = std::move(wave), level = frame.levelDb]() mutable {
        if (!*alive) return;
        m_spectrum = std::move(spectrum);
        m_wave = std::move(wave);
        // A hidden view skips repainting but still reports the level.
        if (isVisible()) update();
        emit OnPeak(float(level));
      },
      Qt::QueuedConnection);
}

void SpectrumView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  p.setPen(m_color);
  const int w = width();
  const int h = height();
  if (m_display == DisplayWave) {
    if (m_wave.size() < 2) return;
    QPainterPath path;
    for (size_t i = 0; i < m_wave.size(); ++i) {
      const double x = double(i) * (w - 1) / double(m_wave.size() - 1);
      // A sample of 1 maps to the top row, -1 to the bottom row and 0 to the middle.
      const double y = (1.0 - m_wave[i]) * (h - 1) / 2.0;
      if (i == 0)
        path.moveTo(x, y);
      else
        path.lineTo(x, y);
    }
    p.drawPath(path);
    return;
  }
  if (m_spectrum.size() < 2) return;
  // One bar per column, the loudest bin it covers.
  const size_t bins = m_spectrum.size();
  for (int x = 0; x < w; ++x) {
    const size_t from = size_t(x) * bins / size_t(w);
    // With fewer bins than columns, `to` is lifted to from + 1 so every column shows one bin.
    const size_t to = std::max(from + 1, size_t(x + 1) * bins / size_t(w));
    float db = kFloorDb;
    for (size_t k = from; k < to && k < bins; ++k) db = std::max(db, m_spectrum[k]);
    // -90 dB gives no bar, 0 dB the full height: -45 dB on a 100-pixel view gives 50 pixels;
    // louder values are capped at the height.
    const int bar = int((db - kFloorDb) / -kFloorDb * h);
    if (bar > 0) p.drawLine(x, h - 1, x, h - std::min(bar, h));
  }
}
