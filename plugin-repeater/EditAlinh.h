#pragma once

#include <QLineEdit>

// The line monitor's single-line edit box whose text is aligned left, right
// or centred (its port and ring-count boxes are right-aligned).
class TEditAlinh : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(TAlignment Alinhamento READ alinhamento WRITE setAlinhamento)
 public:
  enum TAlignment { taLeftJustify, taRightJustify, taCenter };
  Q_ENUM(TAlignment)

  explicit TEditAlinh(QWidget* parent = nullptr);

  TAlignment alinhamento() const { return m_alinhamento; }
  // Applies at once; text, selection and the other properties stay.
  void setAlinhamento(TAlignment alinhamento);

 private:
  TAlignment m_alinhamento = taLeftJustify;
};
