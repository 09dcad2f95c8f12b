#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "plugin-repeater/pages/SettingBindings.h"

class LinePair;

// What a page of the line-pair window asks of the window that joins the
// pages: one "Aplicar" for every page, one copy of all controls into the
// pair's settings, and one redraw of what the pair decided.
class PairPageHost {
 public:
  // The settings are being copied into the controls: their change signals
  // are no change of the user's.
  virtual bool loading() const = 0;
  virtual void setChanged() = 0;
  virtual void settingsFromControls() = 0;
  virtual void refresh() = 0;

 protected:
  ~PairPageHost() = default;
};

// A page of the line-pair window. Its controls live where the window keeps
// them, so that they are reached by name on the window.
class PairPage : public QWidget {
 public:
  // The pair's settings into the page's controls and back; a page that
  // keeps no setting has nothing to copy.
  virtual void controlsFromSettings(const LinePairSettings&) {}
  virtual void settingsFromControls(LinePairSettings&) const {}
  // The controls take what the pair's state decides.
  virtual void refresh() {}
};

// A page with controls of its own and a share of each line's controls.
template <class Controls, class LineControls>
class PairPageOf : public PairPage {
 protected:
  PairPageOf(Controls& controls, LineControls& line1, LineControls& line2) : m_c(controls), m_lines{&line1, &line2} {}

  Controls& m_c;
  LineControls* const m_lines[2];
};

// A page whose controls hold settings of the pair, made with the pair and
// the window that joins the pages. The controls that show a setting as it
// is are bound to it; a page with more to copy adds it to the two copies.
template <class Controls, class LineControls>
class SettingsPageOf : public PairPageOf<Controls, LineControls> {
 public:
  void controlsFromSettings(const LinePairSettings& settings) override { m_settings.toControls(settings); }
  void settingsFromControls(LinePairSettings& settings) const override { m_settings.fromControls(settings); }

 protected:
  SettingsPageOf(Controls& controls, LineControls& line1, LineControls& line2, LinePair* pair, PairPageHost& host)
      : PairPageOf<Controls, LineControls>(controls, line1, line2), m_pair(pair), m_host(host) {}

  SettingBindings m_settings;
  LinePair* const m_pair;
  PairPageHost& m_host;
};

// A caption with no name of its own.
inline QLabel* label(const QString& text) { return new QLabel(text); }

// A box whose text is the same is left alone: its cursor and selection stay.
inline void showText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}
