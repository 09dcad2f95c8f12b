/*
 * Tests the window chrome: per-character key filters and typing through them, BGR colours, Escape
 * and refused unloads, the global-instance helpers, the close button's hover pictures, focus
 * return in MDI child windows, fixed placements and rounded masks. A loaded Form is found by name
 * in FormRegistry, so cases check the registry to see whether an unload took effect. Every case
 * unloads the Forms it opens.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/Form.h"
#include "platform/FormRegistry.h"
#include "platform/KeyFilter.h"
#include "tests/common/TestBase.h"

namespace {
class RefusingForm : public Form {
 public:
  RefusingForm() : Form(WindowName::frmInformacoes) {}
  bool refuse = true;

 protected:
  bool queryUnload() override { return !refuse; }
};

// A child window of the frame with three boxes in a column.
class Boxes : public Form {
 public:
  // Setting child in the chrome puts the window in the area given to Form::setChildArea. Each box
  // starts with the same text, so a select-all on focus would show in hasSelectedText.
  explicit Boxes(const QString& name) : Form(name) {
    Chrome c;
    c.child = true;
    setChrome(c);
    auto* l = new QVBoxLayout(this);
    for (QLineEdit** e : {&first, &second, &third}) {
      *e = new QLineEdit(QStringLiteral("1234-5678"), this);
      l->addWidget(*e);
    }
    resize(240, 160);
  }
  QLineEdit* first = nullptr;
  QLineEdit* second = nullptr;
  QLineEdit* third = nullptr;
};
}  // namespace

class TstChrome : public QObject {
  Q_OBJECT
 private slots:
  // Each row is a family, one typed character and what gets through, where empty means swallowed.
  // Upper and Lower change the case of accented letters too, while PlainUpper raises only
  // unaccented ones. Search raises letters, keeps comma, blank and backspace, and drops slash and
  // accented letters. WholeNumber keeps digits, backspace, Enter and 127. Money keeps comma, dot
  // and blank, but not minus or letters.
  void keyFilters_data() {
    using F = KeyFilter::Family;
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");  // empty: swallowed
    QTest::newRow("upper c-cedilla") << int(F::Upper) << QString::fromUtf8("ç") << QString::fromUtf8("Ç");
    QTest::newRow("upper digit") << int(F::Upper) << "7"
                                 << "7";
    QTest::newRow("lower") << int(F::Lower) << QString::fromUtf8("É") << QString::fromUtf8("é");
    QTest::newRow("plain upper letter") << int(F::PlainUpper) << "a"
                                        << "A";
    QTest::newRow("plain upper keeps accent") << int(F::PlainUpper) << QString::fromUtf8("ç") << QString::fromUtf8("ç");
    QTest::newRow("search letter") << int(F::Search) << "z"
                                   << "Z";
    QTest::newRow("search comma") << int(F::Search) << ","
                                  << ",";
    QTest::newRow("search blank") << int(F::Search) << " "
                                  << " ";
    QTest::newRow("search slash") << int(F::Search) << "/"
                                  << "";
    QTest::newRow("search accent") << int(F::Search) << QString::fromUtf8("ã") << "";
    QTest::newRow("search backspace") << int(F::Search) << "\b"
                                      << "\b";
    QTest::newRow("whole digit") << int(F::WholeNumber) << "5"
                                 << "5";
    QTest::newRow("whole letter") << int(F::WholeNumber) << "a"
                                  << "";
    QTest::newRow("whole comma") << int(F::WholeNumber) << ","
                                 << "";
    QTest::newRow("whole backspace") << int(F::WholeNumber) << "\b"
                                     << "\b";
    QTest::newRow("whole enter") << int(F::WholeNumber) << "\r"
                                 << "\r";
    QTest::newRow("whole 127") << int(F::WholeNumber) << QString(QChar(127)) << QString(QChar(127));
    QTest::newRow("money comma") << int(F::Money) << ","
                                 << ",";
    QTest::newRow("money dot") << int(F::Money) << "."
                               << ".";
    QTest::newRow("money blank") << int(F::Money) << " "
                                 << " ";
    QTest::newRow("money minus") << int(F::Money) << "-"
                                 << "";
    QTest::newRow("money letter") << int(F::Money) << "R"
                                  << "";
  }
  void keyFilters() {
    QFETCH(int, family);
    QFETCH(QString, in);
    QFETCH(QString, out);
    // A swallowed key comes back as a null QChar, turned into an empty string to match the out
    // column.
    const QChar r = KeyFilter::apply(KeyFilter::Family(family), in[0]);
    QCOMPARE(r.isNull() ? QString() : QString(r), out);
  }

  // On real boxes "açaí 1" arrives upper-cased, "1a2,3" leaves 123, and Backspace still reaches
  // the box and removes the 3.
  void typingGoesThroughTheFilter() {
    QLineEdit upper, whole;
    KeyFilter::install(&upper, KeyFilter::Family::Upper);
    KeyFilter::install(&whole, KeyFilter::Family::WholeNumber);
    typeText(&upper, QString::fromUtf8("açaí 1"));
    QCOMPARE(upper.text(), QString::fromUtf8("AÇAÍ 1"));
    QTest::keyClicks(&whole, QStringLiteral("1a2,3"));
    QCOMPARE(whole.text(), QStringLiteral("123"));
    QTest::keyClick(&whole, Qt::Key_Backspace);
    QCOMPARE(whole.text(), QStringLiteral("12"));
  }

  // The Money filter must pass Tab and Shift+Tab. The window is activated first because hasFocus
  // is only true in an active window.
  void tabLeavesAFilteredBox() {
    QWidget w;
    auto* money = new QLineEdit(&w);
    auto* next = new QLineEdit(&w);
    KeyFilter::install(money, KeyFilter::Family::Money);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    money->setFocus();
    QTest::keyClick(money, Qt::Key_Tab);
    QTRY_VERIFY(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(money->hasFocus());
  }

  // The low byte is red and the high byte blue: 0x0000FF is pure red, and 0xC0FFFF is red 255,
  // green 255, blue 0xC0.
  void focusColoursAreBgrValues() {
    QCOMPARE(colorFromBgr(0xC0FFC0), QColor(0xC0, 0xFF, 0xC0));
    QCOMPARE(colorFromBgr(0x0000FF), QColor(255, 0, 0));
    QCOMPARE(colorFromBgr(0xC0FFFF), QColor(255, 255, 0xC0));
  }

  // With its default chrome a Form unloads on Escape and leaves the registry. With cancelButton
  // off, Escape does nothing and only unload() ends it, the QPointer turning null once the form is
  // deleted.
  void escUnloadsOnlyWithACancelButton() {
    auto* f = new Form(WindowName::frmMensagem);
    f->resize(300, 200);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(FormRegistry::find(WindowName::frmMensagem), f);
    QTest::keyClick(f, Qt::Key_Escape);
    QCOMPARE(FormRegistry::find(WindowName::frmMensagem), nullptr);

    QPointer<Form> g = new Form(QStringLiteral("frmB"));
    Form::Chrome c;
    c.cancelButton = false;
    g->setChrome(c);
    g->show();
    QTest::keyClick(g, Qt::Key_Escape);
    QVERIFY(g->isVisible());
    QVERIFY(g->unload());
    QTRY_VERIFY(g.isNull());
  }

  // unload() returns false while queryUnload refuses, and the form stays registered.
  void refusedUnloadKeepsTheWindow() {
    auto* f = new RefusingForm;
    f->show();
    QVERIFY(!f->unload());
    QCOMPARE(FormRegistry::find(WindowName::frmInformacoes), f);
    f->refuse = false;
    QVERIFY(f->unload());
    QCOMPARE(FormRegistry::find(WindowName::frmInformacoes), nullptr);
  }

  // globalForm builds the form once and then returns it; after an unload, loadedForm gives nullptr
  // and globalForm builds a different instance.
  void globalInstanceIsCreatedAgainAfterUnload() {
    struct F : Form {
      F() : Form(QStringLiteral("frmG")) {}
    };
    QPointer<F> s;
    F* first = globalForm(s);
    QCOMPARE(globalForm(s), first);
    first->unload();
    QCOMPARE(loadedForm(s), nullptr);
    QVERIFY(globalForm(s) != first);
    s->unload();
  }

  // At rest imgClose_Over shows; the mouse on it swaps to imgClose, and moving off the button
  // swaps back.
  void hoverShowsTheLitPictureOnlyOverItsButton() {
    auto* f = new Form(QStringLiteral("frmH"));
    f->resize(300, 200);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QVERIFY(f->imgClose_Over->isVisible());
    QVERIFY(!f->imgClose->isVisible());
    QTest::mouseMove(f->imgClose_Over, QPoint(5, 5));
    QTRY_VERIFY(f->imgClose->isVisible());
    QVERIFY(!f->imgClose_Over->isVisible());
    QTest::mouseMove(f, QPoint(20, 150));
    QTRY_VERIFY(f->imgClose_Over->isVisible());
    QVERIFY(!f->imgClose->isVisible());
    f->unload();
  }

  // A child window comes back to the box it was left in, however the
  // frame around it last got the focus: were it by Tab, Qt would put the
  // focus in the first box with its whole text selected.
  void childWindowComesBackToItsLastBox_data() {
    // How focus moves before the second window opens: not at all, round the boxes by Tab or
    // Shift+Tab, or a FocusIn with a Tab reason sent straight to the sub-window.
    QTest::addColumn<QString>("before");
    QTest::newRow("nothing") << "";
    QTest::newRow("Tab round") << "tab";
    QTest::newRow("Shift+Tab round") << "backtab";
    QTest::newRow("focus-in sent for show only") << "show";
  }
  void childWindowComesBackToItsLastBox() {
    QFETCH(QString, before);
    QWidget frame;
    auto* area = new QMdiArea(&frame);
    (new QVBoxLayout(&frame))->addWidget(area);
    frame.resize(800, 600);
    frame.show();
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    Form::setChildArea(area);
    auto* order = new Boxes(QStringLiteral("frmA"));
    order->show();
    QVERIFY(order->subWindow());
    order->second->setFocus();
    QTRY_VERIFY(order->second->hasFocus());
    if (before == QLatin1String("show")) {
      QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
      QCoreApplication::sendEvent(order->subWindow(), &e);
    } else if (!before.isEmpty()) {
      const auto key = before == QLatin1String("tab") ? Qt::Key_Tab : Qt::Key_Backtab;
      for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), key);
      // Round the three boxes and back, never leaving the window.
      QCOMPARE(QApplication::focusWidget(), order->second);
    }
    auto* other = new Boxes(QStringLiteral("frmB"));
    other->show();
    // The second window must take activation and focus, so reactivating the first really tests the
    // return.
    QTRY_COMPARE(area->activeSubWindow(), other->subWindow());
    QTRY_VERIFY(other->isAncestorOf(QApplication::focusWidget()));
    area->setActiveSubWindow(order->subWindow());
    QTRY_COMPARE(QApplication::focusWidget(), order->second);
    for (QLineEdit* e : {order->first, order->second, order->third}) QVERIFY(!e->hasSelectedText());
    other->unload();
    order->unload();
  }

  // A 400 by 300 window on a 1000 by 800 screen sits at x = (1000 - 400) / 2 = 300 in every place.
  // CentreBoth also gives y = (800 - 300) / 2 = 250, and the two top places give 13 and 33.
  void fixedPlaces() {
    const QRect screen(0, 0, 1000, 800);
    const QSize size(400, 300);
    QCOMPARE(Form::placeFor(Form::Place::CentreTop200, size, screen), QPoint(300, 13));
    QCOMPARE(Form::placeFor(Form::Place::CentreTop500, size, screen), QPoint(300, 33));
    QCOMPARE(Form::placeFor(Form::Place::CentreBoth, size, screen), QPoint(300, 250));
    QCOMPARE(Form::placeFor(Form::Place::CentreH, size, screen).x(), 300);
  }

  // The corner pixel falls outside the mask, while the centre and the middle of the top edge stay
  // in.
  void roundedCornersCutTheMask() {
    QWidget w;
    w.resize(100, 60);
    Form::Retangulo(&w, 20);
    QVERIFY(!w.mask().contains(QPoint(0, 0)));
    QVERIFY(w.mask().contains(QPoint(50, 30)));
    QVERIFY(w.mask().contains(QPoint(50, 0)));
  }
};

FRUMENTO_TEST_MAIN(TstChrome)
#include "tst_chrome.moc"
