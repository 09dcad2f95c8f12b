#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <vector>

#include "plugin-repeater/LinePairSettings.h"

// Controls that each show one setting of the pair as it is: the settings
// go into their controls in the order they were bound, and come back.
class SettingBindings {
 public:
  template <class Box, class Value>
  void bind(Box* box, Value LinePairSettings::*setting) {
    m_toControls.push_back([box, setting](const LinePairSettings& s) { show(box, s.*setting); });
    m_fromControls.push_back([box, setting](LinePairSettings& s) { s.*setting = valueOf(box); });
  }

  void toControls(const LinePairSettings& settings) const {
    for (const auto& copy : m_toControls) copy(settings);
  }
  void fromControls(LinePairSettings& settings) const {
    for (const auto& copy : m_fromControls) copy(settings);
  }

 private:
  static void show(QCheckBox* box, bool on) { box->setChecked(on); }
  static bool valueOf(const QCheckBox* box) { return box->isChecked(); }
  static void show(QSpinBox* box, int value) { box->setValue(value); }
  static int valueOf(const QSpinBox* box) { return box->value(); }
  static void show(QLineEdit* box, const QString& text) { box->setText(text); }
  static QString valueOf(const QLineEdit* box) { return box->text(); }
  // A list's setting is the position of its choice.
  static void show(QComboBox* box, int index) { box->setCurrentIndex(index); }
  static int valueOf(const QComboBox* box) { return box->currentIndex(); }

  std::vector<std::function<void(const LinePairSettings&)>> m_toControls;
  std::vector<std::function<void(LinePairSettings&)>> m_fromControls;
};
