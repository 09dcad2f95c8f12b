// The aligned edit box: where its text is drawn for each alignment, and a
// change of alignment on a shown box moving the text at once.

#include <QtTest>

#include "plugin-repeater/EditAlinh.h"
#include "tests/common/TestBase.h"

namespace {

// The first and last column, inside the frame, where the text is drawn.
std::pair<int, int> inkedColumns(QWidget& w) {
  const QImage img = w.grab().toImage();
  int first = -1, last = -1;
  // Scans columns inside a 4-pixel margin on each side, stopping each column at its first dark
  // pixel (grey below 128); `first` is set once and `last` follows every inked column, so both
  // stay -1 when nothing is drawn.
  for (int x = 4; x < img.width() - 4; ++x) {
    for (int y = 4; y < img.height() - 4; ++y) {
      if (qGray(img.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

}  // namespace

class TstEditAlinh : public QObject {
  Q_OBJECT
 private slots:
  void defaultIsLeft() {
    TEditAlinh e;
    QCOMPARE(e.alinhamento(), TEditAlinh::taLeftJustify);
    QCOMPARE(e.property("Alinhamento").value<TEditAlinh::TAlignment>(), TEditAlinh::taLeftJustify);
  }

  void textIsDrawnWhereAligned_data() {
    QTest::addColumn<TEditAlinh::TAlignment>("alignment");
    QTest::newRow("left") << TEditAlinh::taLeftJustify;
    QTest::newRow("right") << TEditAlinh::taRightJustify;
    QTest::newRow("centre") << TEditAlinh::taCenter;
  }
  void textIsDrawnWhereAligned() {
    QFETCH(TEditAlinh::TAlignment, alignment);
    TEditAlinh e;
    e.setObjectName(QStringLiteral("edPortLocal1"));
    e.resize(160, 28);
    e.setText(QStringLiteral("0"));  // a port box
    // Set through the "Alinhamento" property rather than the setter, so the property path is what
    // places the text.
    e.setProperty("Alinhamento", QVariant::fromValue(alignment));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    const auto [first, last] = inkedColumns(e);
    QVERIFY2(first >= 0, "no text drawn");
    const int middle = (first + last) / 2;
    // At width 160: left text must end before column 40, right text must start after column 120,
    // and centred text must have its middle within 8 pixels of column 80.
    switch (alignment) {
      case TEditAlinh::taLeftJustify:
        QVERIFY(last < e.width() / 4);
        break;
      case TEditAlinh::taRightJustify:
        QVERIFY(first > e.width() * 3 / 4);
        break;
      case TEditAlinh::taCenter:
        QVERIFY(qAbs(middle - e.width() / 2) < 8);
        break;
    }
  }

  void changeOnShownBoxMovesTextAtOnce() {
    TEditAlinh e;
    e.resize(160, 28);
    e.setText(QStringLiteral("3821"));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    // Selects "82" of "3821", so the alignment change must keep both the text and the selection.
    e.setSelection(1, 2);
    const int before = inkedColumns(e).first;
    e.setAlinhamento(TEditAlinh::taRightJustify);
    const int after = inkedColumns(e).first;
    // At width 160 the text must start more than 80 columns further right than before.
    QVERIFY(after > before + e.width() / 2);
    QCOMPARE(e.text(), QStringLiteral("3821"));
    QCOMPARE(e.selectedText(), QStringLiteral("82"));
    QVERIFY(e.isVisible());
  }
};

FRUMENTO_TEST_MAIN(TstEditAlinh)
#include "tst_editalinh.moc"
