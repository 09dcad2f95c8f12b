#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/LocalMessages.h"

// The one-second timer of the plug-in window, replaceable so that tests can
// drive the watchdog tick by tick.
class TickSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
 signals:
  void tick();
};

class TimerTicks : public TickSource {
  Q_OBJECT
 public:
  explicit TimerTicks(int periodMs = 1000, QObject* parent = nullptr);
  void start() override { m_timer.start(); }
  void stop() override { m_timer.stop(); }
  bool active() const override { return m_timer.isActive(); }

 private:
  QTimer m_timer;
};

class ManualTicks : public TickSource {
  Q_OBJECT
 public:
  using TickSource::TickSource;
  void start() override { m_active = true; }
  void stop() override { m_active = false; }
  bool active() const override { return m_active; }
  // One timer tick, when the timer runs.
  void fire() {
    if (m_active) emit tick();
  }

 private:
  bool m_active = false;
};

// What the protocol and the watchdog need of the plug-in window.
class PlugInView {
 public:
  virtual ~PlugInView() = default;
  virtual bool warningsChecked() = 0;
  virtual void hideWindow() = 0;
  virtual void showWindow() = 0;
  virtual void setOnOffCaption(const QString& caption) = 0;
  virtual void showDigit(const QString& digit) = 0;
  virtual void setSequenceText(const QString& text) = 0;
  // Puts text at the caret of the sequence box, over its selection.
  virtual void insertSequence(const QString& text) = 0;
  // Styles as the message boxes number them.
  enum BoxStyle { Critical = 16, Exclamation = 48 };
  virtual void showBox(const QString& text, int style, const QString& caption) = 0;
  // Stops the timer and ends the program with result 1 once control
  // returns to the event loop.
  virtual void endPlugIn() = 0;
};

// The plug-in's side of the protocol with its manager: the announce, the
// watchdog, the framing of caller-ID sequences and the level reports.
class PlugInCore : public QObject {
  Q_OBJECT
 public:
  explicit PlugInCore(PlugInView* view, QObject* parent = nullptr);

  // Connects to the manager listening at path and announces this plug-in.
  void announce(const QString& managerPath);

  void tick();
  void digit(char c);
  void levelReport(int level, const QString& levelText);
  // Ends the plug-in now (the "&Desativar PlugIn" button, "&Ok" without a
  // manager, the watchdog, the close message).
  void end();

  qint64 manager() const { return m_manager; }
  qint32 watchdogCounter() const { return m_counter; }
  bool ended() const { return m_ended; }

 signals:
  void configRequested();

 private:
  void onMessage(const LocalMessage& m);
  void send(const LocalMessage& m);

  PlugInView* m_view;
  QPointer<MessageChannel> m_channel;
  qint64 m_manager = 0;
  qint32 m_counter = 0;
  bool m_managerAlive = false;
  bool m_relaying = false;
  bool m_detectorMode = false;
  bool m_closing = false;
  qint32 m_closeCounter = 0;
  bool m_sequenceOpen = false;
  bool m_endMarkPending = false;
  bool m_awaitingSequenceEnd = false;
  bool m_zeroLevelReported = false;
  bool m_ended = false;
};
